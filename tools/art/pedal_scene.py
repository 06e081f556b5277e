"""Pedal scene: enclosure, printing, knobs, LED and footswitch under one camera and light.

Run inside Blender:
    blender -b -t 4 -P tools/art/pedal_scene.py -- --what pedal --out DIR [--samples N]
--what is one of: pedal, knob_drive, knob_level, knob_tone, led_on, led_off,
footswitch_up, footswitch_down.

Every render uses the same orthographic top-down camera scale (0.25 mm per pixel) and the
same lights; a part render moves the camera over the part's rectangle of the pedal picture and
turns the painted pedal into a shadow catcher, so the part lines up pixel for pixel with the
pedal picture drawn beneath it.
"""

import math
import os
import sys

import bmesh
import bpy
from mathutils import Vector

MM_PER_PX = 0.25
PEDAL_W, PEDAL_H = 497, 856

# Rectangles in pedal-picture pixels (x, y, w, h); the editor draws the parts there.
FRAMES = {
    "knob_drive": (72, 70, 119, 120),
    "knob_level": (314, 70, 119, 120),
    "knob_tone": (198, 166, 106, 101),
    "led": (232, 48, 36, 36),
    "footswitch": (52, 546, 386, 286),
}

ENCLOSURE = (26, 18, 445, 814)  # painted box, pedal pixels
ENCLOSURE_HEIGHT = 30.0  # mm
TOP = ENCLOSURE_HEIGHT

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"


def px_to_world(px, py):
    return ((px - PEDAL_W / 2) * MM_PER_PX, (PEDAL_H / 2 - py) * MM_PER_PX)


def frame_centre(rect):
    x, y, w, h = rect
    return px_to_world(x + w / 2, y + h / 2)


# ---------------------------------------------------------------- materials


def node_material(name):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    return mat, nt, bsdf


def paint_material():
    mat, nt, bsdf = node_material("paint")
    bsdf.inputs["Base Color"].default_value = (0.030, 0.072, 0.058, 1)
    bsdf.inputs["Roughness"].default_value = 0.42
    bsdf.inputs["Clearcoat"].default_value = 0.35
    bsdf.inputs["Clearcoat Roughness"].default_value = 0.18
    # Fine powder-coat orange peel.
    tex = nt.nodes.new("ShaderNodeTexNoise")
    tex.inputs["Scale"].default_value = 1.6
    tex.inputs["Detail"].default_value = 6.0
    coord = nt.nodes.new("ShaderNodeTexCoord")
    nt.links.new(coord.outputs["Object"], tex.inputs["Vector"])
    bump = nt.nodes.new("ShaderNodeBump")
    bump.inputs["Strength"].default_value = 0.12
    bump.inputs["Distance"].default_value = 0.05
    nt.links.new(tex.outputs["Fac"], bump.inputs["Height"])
    nt.links.new(bump.outputs["Normal"], bsdf.inputs["Normal"])
    # Slight wear: the paint is a touch lighter and rougher in patches.
    wear = nt.nodes.new("ShaderNodeTexNoise")
    wear.inputs["Scale"].default_value = 0.05
    wear.inputs["Detail"].default_value = 4.0
    nt.links.new(coord.outputs["Object"], wear.inputs["Vector"])
    ramp = nt.nodes.new("ShaderNodeValToRGB")
    ramp.color_ramp.elements[0].position = 0.35
    ramp.color_ramp.elements[0].color = (0.026, 0.064, 0.052, 1)
    ramp.color_ramp.elements[1].position = 0.75
    ramp.color_ramp.elements[1].color = (0.036, 0.084, 0.068, 1)
    nt.links.new(wear.outputs["Fac"], ramp.inputs["Fac"])
    nt.links.new(ramp.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def print_material():
    mat, nt, bsdf = node_material("print")
    bsdf.inputs["Base Color"].default_value = (0.80, 0.72, 0.56, 1)
    bsdf.inputs["Roughness"].default_value = 0.55
    return mat


def plastic_material(name, colour, rough=0.28):
    mat, nt, bsdf = node_material(name)
    bsdf.inputs["Base Color"].default_value = colour
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Specular"].default_value = 0.5
    return mat


def chrome_material(name="chrome", rough=0.06, shade=0.92):
    mat, nt, bsdf = node_material(name)
    bsdf.inputs["Base Color"].default_value = (shade, shade, shade * 1.01, 1)
    bsdf.inputs["Metallic"].default_value = 1.0
    bsdf.inputs["Roughness"].default_value = rough
    return mat


def emission_material(name, colour, strength):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nt = mat.node_tree
    nt.nodes.remove(nt.nodes["Principled BSDF"])
    em = nt.nodes.new("ShaderNodeEmission")
    em.inputs["Color"].default_value = colour
    em.inputs["Strength"].default_value = strength
    nt.links.new(em.outputs["Emission"], nt.nodes["Material Output"].inputs["Surface"])
    # Reached by mirror rays only; sampling it as a lamp would waste samples.
    mat.cycles.sample_as_light = False
    return mat


def lens_material(lit):
    mat, nt, bsdf = node_material("lens_lit" if lit else "lens_dark")
    bsdf.inputs["Base Color"].default_value = (0.5, 0.02, 0.01, 1)
    bsdf.inputs["Roughness"].default_value = 0.12
    bsdf.inputs["Clearcoat"].default_value = 1.0
    if lit:
        bsdf.inputs["Emission"].default_value = (1.0, 0.015, 0.004, 1)
        bsdf.inputs["Emission Strength"].default_value = 0.9
    else:
        bsdf.inputs["Base Color"].default_value = (0.16, 0.012, 0.008, 1)
    return mat


# ---------------------------------------------------------------- geometry


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


def mesh_object(name, bm, material=None, smooth_angle=None):
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    if smooth_angle is not None:
        for p in me.polygons:
            p.use_smooth = True
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(smooth_angle)
    obj = bpy.data.objects.new(name, me)
    if material:
        me.materials.append(material)
    return link(obj)


def rounded_rect_points(w, h, r, seg=16):
    pts = []
    corners = [(w / 2 - r, h / 2 - r, 0), (-w / 2 + r, h / 2 - r, 90),
               (-w / 2 + r, -h / 2 + r, 180), (w / 2 - r, -h / 2 + r, 270)]
    for cx, cy, a0 in corners:
        for i in range(seg + 1):
            a = math.radians(a0 + 90 * i / seg)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def make_enclosure(paint):
    x, y, w, h = ENCLOSURE
    cx, cy = px_to_world(x + w / 2, y + h / 2)
    wmm, hmm = w * MM_PER_PX, h * MM_PER_PX
    bm = bmesh.new()
    verts = [bm.verts.new((cx + px, cy + py, 0)) for px, py in rounded_rect_points(wmm, hmm, 7.0)]
    face = bm.faces.new(verts)
    ext = bmesh.ops.extrude_face_region(bm, geom=[face])
    for v in ext["geom"]:
        if isinstance(v, bmesh.types.BMVert):
            v.co.z = ENCLOSURE_HEIGHT
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    obj = mesh_object("enclosure", bm, paint, smooth_angle=40)
    bev = obj.modifiers.new("bevel", "BEVEL")
    bev.width = 3.6
    bev.segments = 8
    bev.limit_method = "ANGLE"
    bev.angle_limit = math.radians(60)
    bev.harden_normals = False
    return obj


def make_jacks():
    """Input and output jacks on the long sides and the power socket on the top edge."""
    x, y, w, h = ENCLOSURE
    chrome = chrome_material("jack_nut", rough=0.18)
    black = plastic_material("jack_plastic", (0.012, 0.012, 0.012, 1), rough=0.4)
    objs = []
    zc = ENCLOSURE_HEIGHT * 0.55
    for side, px in ((-1, x), (1, x + w)):
        wx, wy = px_to_world(px, 300)
        for name, r, length, mat in (("washer", 6.2, 0.9, chrome), ("nut", 5.2, 3.2, chrome), ("sleeve", 3.4, 4.0, chrome)):
            bpy.ops.mesh.primitive_cylinder_add(vertices=6 if name == "nut" else 48, radius=r, depth=length,
                                                location=(0, 0, 0), rotation=(0, math.radians(90), 0))
            o = bpy.context.active_object
            o.name = "jack_%s_%d" % (name, side)
            offset = {"washer": 0.45, "nut": 0.9 + 1.6, "sleeve": 0.9 + 2.0}[name]
            o.location = (wx + side * offset, wy, zc)
            o.data.materials.append(mat)
            bpy.ops.object.shade_smooth()
            objs.append(o)
    wx, wy = px_to_world(248.5, y)
    bpy.ops.mesh.primitive_cylinder_add(vertices=48, radius=4.6, depth=3.0, location=(wx, wy + 1.5, zc),
                                        rotation=(math.radians(90), 0, 0))
    dc = bpy.context.active_object
    dc.name = "dc_jack"
    dc.data.materials.append(black)
    bpy.ops.object.shade_smooth()
    objs.append(dc)
    return objs


def make_ground():
    bpy.ops.mesh.primitive_plane_add(size=2000, location=(0, 0, 0))
    g = bpy.context.active_object
    g.name = "ground"
    g.is_shadow_catcher = True
    return g


def make_text(name, body, font_file, size_mm, centre_px, material, spacing=1.0, z=TOP + 0.01):
    curve = bpy.data.curves.new(name, "FONT")
    curve.body = body
    curve.font = bpy.data.fonts.load(FONT_DIR + font_file, check_existing=True)
    curve.size = size_mm
    curve.space_character = spacing
    curve.align_x = "CENTER"
    curve.align_y = "CENTER"
    obj = bpy.data.objects.new(name, curve)
    wx, wy = px_to_world(*centre_px)
    obj.location = (wx, wy, z)
    curve.materials.append(material)
    return link(obj)


def make_print(pmat):
    objs = []
    # Knob legends under the knobs.
    for label, (fx, fy, fw, fh) in (("DRIVE", FRAMES["knob_drive"]), ("LEVEL", FRAMES["knob_level"])):
        objs.append(make_text("legend_" + label, label, "DejaVuSans-Bold.ttf", 4.1,
                              (fx + fw / 2, fy + fh + 12), pmat, spacing=1.25))
    fx, fy, fw, fh = FRAMES["knob_tone"]
    objs.append(make_text("legend_TONE", "TONE", "DejaVuSans-Bold.ttf", 4.1,
                          (fx + fw / 2, fy + fh + 12), pmat, spacing=1.25))
    # Product name and the maker's name.
    objs.append(make_text("name", "Tallowfen", "DejaVuSerif-BoldItalic.ttf", 15.0,
                          (248.5, 402), pmat))
    objs.append(make_text("kind", "OVERDRIVE", "DejaVuSans.ttf", 3.9,
                          (248.5, 458), pmat, spacing=1.9))
    objs.append(make_text("maker", "Corvane", "DejaVuSans-Bold.ttf", 6.2,
                          (248.5, 800), pmat, spacing=1.08))
    # Thin rules framing the name.
    for py in (342, 482):
        bm = bmesh.new()
        wx0, wy = px_to_world(150, py)
        wx1, _ = px_to_world(347, py)
        t = 0.6 * MM_PER_PX * 2
        vs = [bm.verts.new((wx0, wy - t / 2, TOP + 0.01)), bm.verts.new((wx1, wy - t / 2, TOP + 0.01)),
              bm.verts.new((wx1, wy + t / 2, TOP + 0.01)), bm.verts.new((wx0, wy + t / 2, TOP + 0.01))]
        bm.faces.new(vs)
        objs.append(mesh_object("rule%d" % py, bm, pmat))
    return objs


def revolve(name, profile, segments, material, radial=None, smooth_angle=35):
    """Surface of revolution of (r, z, knurled) points; radial(theta) scales knurled rings."""
    bm = bmesh.new()
    rings = []
    for r, z, knurl in profile:
        ring = []
        for i in range(segments):
            t = 2 * math.pi * i / segments
            rr = r * (radial(t) if (knurl and radial) else 1.0)
            ring.append(bm.verts.new((rr * math.cos(t), rr * math.sin(t), z)))
        rings.append(ring)
    for a, b in zip(rings, rings[1:]):
        for i in range(segments):
            j = (i + 1) % segments
            bm.faces.new((a[i], a[j], b[j], b[i]))
    top = rings[-1]
    if profile[-1][0] > 0:
        c = bm.verts.new((0, 0, profile[-1][1]))
        for i in range(segments):
            bm.faces.new((top[i], top[(i + 1) % segments], c))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    return mesh_object(name, bm, material, smooth_angle=smooth_angle)


def make_knob(name, rect, radius_px, height, mats):
    """Black knob with a knurled skirt, a glossy top and a cream pointer line."""
    R = radius_px * MM_PER_PX
    ridges = 36 if radius_px > 35 else 30

    def knurl(t):
        # Flat-topped ridges with narrow grooves.
        s = (t * ridges / (2 * math.pi)) % 1.0
        d = min(s, 1 - s) * 2  # 0 at a groove, 1 mid-ridge
        return 1.0 - 0.045 * max(0.0, 1.0 - d * 2.6)

    h = height
    profile = [
        (R * 0.99, 0.0, False),
        (R, 0.4, True),
        (R, h * 0.50, True),
        (R * 0.985, h * 0.56, True),
        (R * 0.86, h * 0.80, True),
        (R * 0.80, h * 0.88, False),
        (R * 0.79, h * 0.96, False),
        (R * 0.76, h, False),
        (0.0, h, False),
    ]
    body = revolve(name, profile, ridges * 8, mats["knob"], radial=knurl, smooth_angle=50)
    # Thin bright ring where the top meets the skirt.
    ring_profile = [(R * 0.815, h * 0.86, False), (R * 0.80, h * 0.905, False), (R * 0.785, h * 0.86, False)]
    ring = revolve(name + "_ring", ring_profile, 128, mats["knob_ring"], smooth_angle=80)
    ring.parent = body
    # Pointer line, pointing along +Y before the knob is turned.
    bm = bmesh.new()
    wdt = 0.55 * R / 9.5
    y0, y1 = R * 0.18, R * 0.74
    z = h + 0.02
    vs = [bm.verts.new((-wdt / 2, y0, z)), bm.verts.new((wdt / 2, y0, z)),
          bm.verts.new((wdt / 2, y1, z)), bm.verts.new((-wdt / 2, y1, z))]
    bm.faces.new(vs)
    pointer = mesh_object(name + "_pointer", bm, mats["pointer"])
    pointer.parent = body
    cx, cy = frame_centre(rect)
    body.location = (cx, cy, TOP)
    return body


def make_led(lit):
    cx, cy = frame_centre(FRAMES["led"])
    chrome = chrome_material("led_bezel", rough=0.12)
    bezel = revolve("led_bezel", [(3.0, 0.0, False), (3.0, 0.5, False), (2.8, 1.1, False),
                                  (2.35, 1.3, False), (2.05, 1.2, False), (2.05, 0.9, False)],
                    96, chrome, smooth_angle=70)
    bezel.location = (cx, cy, TOP)
    prof = []
    for i in range(12):
        a = math.radians(90 * i / 11)
        prof.append((1.95 * math.cos(a), 0.9 + 1.3 * math.sin(a), False))
    prof[-1] = (0.0, prof[-1][1], False)
    lens = revolve("led_lens", prof[:-1] + [(0.0, 2.2, False)], 64, lens_material(lit), smooth_angle=80)
    lens.location = (cx, cy, TOP)
    return [bezel, lens]


def make_footswitch(pressed):
    cx, cy = frame_centre(FRAMES["footswitch"])
    chrome = chrome_material("fs_chrome", rough=0.05)
    satin = chrome_material("fs_satin", rough=0.3, shade=0.5)
    nut_metal = chrome_material("fs_nut", rough=0.12, shade=0.75)
    objs = []
    washer = revolve("fs_washer", [(17.0, 0.0, False), (17.0, 0.5, False), (16.6, 0.9, False),
                                   (7.0, 0.9, False)], 128, satin, smooth_angle=60)
    objs.append(washer)
    # Hex nut with chamfered top.
    bm = bmesh.new()
    af = 13.0  # half across flats
    rc = af / math.cos(math.radians(30))
    lo = [bm.verts.new((rc * math.cos(math.radians(60 * i)), rc * math.sin(math.radians(60 * i)), 0.9))
          for i in range(6)]
    hi = [bm.verts.new((rc * math.cos(math.radians(60 * i)), rc * math.sin(math.radians(60 * i)), 5.4))
          for i in range(6)]
    for i in range(6):
        j = (i + 1) % 6
        bm.faces.new((lo[i], lo[j], hi[j], hi[i]))
    bm.faces.new(hi)
    bm.faces.new(list(reversed(lo)))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    nut = mesh_object("fs_nut", bm, nut_metal, smooth_angle=20)
    bev = nut.modifiers.new("bevel", "BEVEL")
    bev.width = 0.7
    bev.segments = 3
    objs.append(nut)
    # Threaded bushing.
    thread = []
    for i in range(16):
        thread.append((6.4 if i % 2 == 0 else 6.1, 5.4 + i * 0.4, False))
    bush = revolve("fs_bushing", thread + [(5.0, 11.6, False), (4.0, 11.6, False)], 96, satin, smooth_angle=70)
    objs.append(bush)
    # Actuator cap: a domed chrome button that travels down into the nut when pressed.
    travel = 6.5 if pressed else 0.0
    cap_prof = [(9.0, 8.0, False), (9.0, 16.0, False), (8.8, 16.6, False)]
    for i in range(1, 10):
        a = math.radians(90 * i / 9)
        cap_prof.append((8.8 * math.cos(a), 16.6 + 3.0 * math.sin(a), False))
    cap = revolve("fs_cap", cap_prof[:-1] + [(0.0, 19.6, False)], 128, chrome, smooth_angle=70)
    cap.location = (0, 0, -travel)
    if pressed:
        # Seen from a real camera's distance the lowered cap also looks a little smaller.
        cap.scale = (0.93, 0.93, 1.0)
    objs.append(cap)
    for o in objs:
        o.location = (cx, cy, TOP + o.location.z)
    return objs


# ---------------------------------------------------------------- scene


def setup_scene(samples):
    scene = bpy.context.scene
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o, do_unlink=True)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = samples
    scene.cycles.use_adaptive_sampling = True
    scene.cycles.adaptive_threshold = 0.006
    scene.cycles.use_denoising = False
    scene.cycles.seed = 7
    scene.cycles.max_bounces = 6
    scene.cycles.diffuse_bounces = 3
    scene.cycles.glossy_bounces = 4
    scene.cycles.filter_width = 1.2
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 4
    scene.render.film_transparent = True
    scene.render.use_persistent_data = True
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.color_depth = "8"
    scene.render.image_settings.compression = 90
    scene.view_settings.view_transform = "Filmic"
    scene.view_settings.look = "Medium High Contrast"
    scene.view_settings.exposure = 0.0

    world = bpy.data.worlds.new("studio") if not scene.world else scene.world
    scene.world = world
    world.use_nodes = True
    nt = world.node_tree
    bg = nt.nodes["Background"]
    # A dim room that is brighter overhead: chrome needs something to mirror.
    coord = nt.nodes.new("ShaderNodeTexCoord")
    sep = nt.nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Generated"], sep.inputs["Vector"])
    ramp = nt.nodes.new("ShaderNodeValToRGB")
    ramp.color_ramp.elements[0].position = 0.45
    ramp.color_ramp.elements[0].color = (0.015, 0.014, 0.013, 1)
    ramp.color_ramp.elements[1].position = 1.0
    ramp.color_ramp.elements[1].color = (0.22, 0.21, 0.20, 1)
    nt.links.new(sep.outputs["Z"], ramp.inputs["Fac"])
    nt.links.new(ramp.outputs["Color"], bg.inputs["Color"])
    bg.inputs["Strength"].default_value = 1.0
    world.cycles.sampling_method = "MANUAL"
    world.cycles.sample_map_resolution = 128

    # Key: a large soft box high to the upper left.
    key = bpy.data.lights.new("key", "AREA")
    key.shape = "DISK"
    key.size = 260.0
    key.energy = 2.6e6
    key_o = link(bpy.data.objects.new("key", key))
    key_o.location = (-260, 330, 720)
    key_o.rotation_euler = (Vector((0, 0, 0)) - key_o.location).to_track_quat("-Z", "Y").to_euler()
    # Fill: a weaker strip from the lower right to keep the shadow side readable.
    fill = bpy.data.lights.new("fill", "AREA")
    fill.shape = "RECTANGLE"
    fill.size = 400.0
    fill.size_y = 120.0
    fill.energy = 3.0e5
    fill.cycles.cast_shadow = False
    fill_o = link(bpy.data.objects.new("fill", fill))
    fill_o.location = (380, -420, 520)
    fill_o.rotation_euler = (Vector((0, 0, 0)) - fill_o.location).to_track_quat("-Z", "Y").to_euler()

    # Soft boxes that only mirrors see: they give chrome, knurls and edges their gleam without
    # lighting or shading anything.
    glow = emission_material("softbox", (1.0, 0.98, 0.95, 1), 6.0)
    for name, loc, size in (("box_a", (-220, 260, 420), (260, 90)), ("box_b", (300, 120, 380), (200, 60)),
                            ("box_c", (-40, -320, 400), (240, 50))):
        bpy.ops.mesh.primitive_plane_add(size=1, location=loc)
        box = bpy.context.active_object
        box.name = name
        box.scale = (size[0], size[1], 1)
        box.rotation_euler = (Vector((0, 0, 0)) - box.location).to_track_quat("-Z", "Y").to_euler()
        box.data.materials.append(glow)
        box.visible_camera = False
        box.visible_diffuse = False
        box.visible_shadow = False
        box.visible_transmission = False

    cam_data = bpy.data.cameras.new("cam")
    cam_data.type = "ORTHO"
    cam_data.clip_start = 1.0
    cam_data.clip_end = 2000.0
    cam = link(bpy.data.objects.new("cam", cam_data))
    scene.camera = cam
    return scene, cam


def add_ring_lights(centre):
    """Ring lights around the lens, seen only by mirrors: flat tops see the dark lens, domes
    and bevels a bright circle. Only the chrome parts use them; on paint they read as haze."""
    for name, radius, height, strength in (("ring_a", 160, 600, 3.0), ("ring_b", 520, 480, 0.8)):
        bpy.ops.mesh.primitive_torus_add(major_radius=radius, minor_radius=radius * 0.12,
                                         location=(centre[0], centre[1], height), major_segments=96, minor_segments=12)
        ring = bpy.context.active_object
        ring.name = name
        ring.data.materials.append(emission_material(name, (1.0, 0.98, 0.95, 1), strength))
        ring.visible_camera = False
        ring.visible_diffuse = False
        ring.visible_shadow = False
        ring.visible_transmission = False


def aim_camera(scene, cam, rect):
    x, y, w, h = rect
    cx, cy = frame_centre(rect)
    cam.location = (cx, cy, 800.0)
    cam.rotation_euler = (0, 0, 0)
    cam.data.ortho_scale = max(w, h) * MM_PER_PX
    cam.data.sensor_fit = "AUTO"
    scene.render.resolution_x = w
    scene.render.resolution_y = h


def build(what, samples):
    scene, cam = setup_scene(samples)
    paint = paint_material()
    pmat = print_material()
    mats = {
        "knob": plastic_material("knob", (0.018, 0.018, 0.02, 1), rough=0.32),
        "knob_ring": chrome_material("knob_ring", rough=0.15),
        "pointer": print_material(),
    }
    enclosure = make_enclosure(paint)
    ground = make_ground()
    printing = make_print(pmat)
    static = [enclosure, ground] + printing + make_jacks()

    if what == "pedal":
        aim_camera(scene, cam, (0, 0, PEDAL_W, PEDAL_H))
        return scene

    for o in static:
        o.is_shadow_catcher = True
    if what.startswith("knob_"):
        radius = 34 if what == "knob_tone" else 41
        height = 11.0 if what == "knob_tone" else 12.5
        make_knob(what, FRAMES[what], radius, height, mats)
        aim_camera(scene, cam, FRAMES[what])
    elif what.startswith("led_"):
        add_ring_lights(frame_centre(FRAMES["led"]))
        make_led(what == "led_on")
        aim_camera(scene, cam, FRAMES["led"])
    elif what.startswith("footswitch_"):
        add_ring_lights(frame_centre(FRAMES["footswitch"]))
        make_footswitch(what == "footswitch_down")
        aim_camera(scene, cam, FRAMES["footswitch"])
    else:
        raise SystemExit("unknown part " + what)
    return scene


def knob_angle(frame, frames=128):
    """Clockwise angle from 12 o'clock: 7:30 at the first frame, 4:30 at the last."""
    return math.radians(-135.0 + 270.0 * frame / (frames - 1))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    opts = {"--samples": "128", "--frames": "128", "--step": "1"}
    i = 0
    while i < len(argv):
        opts[argv[i]] = argv[i + 1]
        i += 2
    what = opts["--what"]
    out = opts["--out"]
    samples = int(opts["--samples"])
    os.makedirs(out, exist_ok=True)
    scene = build(what, samples)
    if what.startswith("knob_"):
        knob = bpy.data.objects[what]
        frames = int(opts["--frames"])
        step = int(opts["--step"])
        for f in range(0, frames, step):
            knob.rotation_euler = (0, 0, -knob_angle(f, frames))
            scene.render.filepath = os.path.join(out, "%s_%03d.png" % (what, f))
            bpy.ops.render.render(write_still=True)
    else:
        scene.render.filepath = os.path.join(out, what + ".png")
        bpy.ops.render.render(write_still=True)


if __name__ == "__main__":
    main()
