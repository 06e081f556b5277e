"""The surface the pedal stands on: dark, worn walnut under a soft light, calm at the top and
bottom where the editor writes cream text over it.

    blender -b -t 4 -P tools/art/background.py -- --out DIR [--samples N]
"""

import os
import sys

import bpy

W, H = 1400, 1080


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    opts = {"--samples": "32"}
    for k, v in zip(argv[::2], argv[1::2]):
        opts[k] = v
    out = opts["--out"]
    os.makedirs(out, exist_ok=True)

    scene = bpy.context.scene
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o, do_unlink=True)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = int(opts["--samples"])
    scene.cycles.use_denoising = False
    scene.cycles.use_adaptive_sampling = True
    scene.cycles.adaptive_threshold = 0.01
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 4
    scene.render.film_transparent = False
    scene.render.resolution_x = W
    scene.render.resolution_y = H
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGB"
    scene.render.image_settings.compression = 90
    scene.view_settings.view_transform = "Filmic"
    scene.view_settings.look = "Medium High Contrast"

    world = scene.world or bpy.data.worlds.new("w")
    scene.world = world
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.02, 0.02, 0.02, 1)

    # The board, in the same millimetre scale as the pedal (0.25 mm a pixel).
    wmm, hmm = W * 0.25, H * 0.25
    bpy.ops.mesh.primitive_plane_add(size=1, location=(0, 0, 0))
    board = bpy.context.active_object
    board.scale = (wmm, hmm, 1)
    mat = bpy.data.materials.new("walnut")
    mat.use_nodes = True
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    coord = nt.nodes.new("ShaderNodeTexCoord")
    mapping = nt.nodes.new("ShaderNodeMapping")
    mapping.inputs["Scale"].default_value = (1.0, 6.0, 1.0)
    nt.links.new(coord.outputs["Object"], mapping.inputs["Vector"])

    # Long grain running across the picture.
    wave = nt.nodes.new("ShaderNodeTexWave")
    wave.wave_type = "BANDS"
    wave.bands_direction = "Y"
    wave.inputs["Scale"].default_value = 2.2
    wave.inputs["Distortion"].default_value = 9.0
    wave.inputs["Detail"].default_value = 3.0
    wave.inputs["Detail Scale"].default_value = 1.4
    nt.links.new(mapping.outputs["Vector"], wave.inputs["Vector"])
    fine = nt.nodes.new("ShaderNodeTexNoise")
    fine.inputs["Scale"].default_value = 60.0
    fine.inputs["Detail"].default_value = 8.0
    mapping2 = nt.nodes.new("ShaderNodeMapping")
    mapping2.inputs["Scale"].default_value = (0.08, 1.0, 1.0)
    nt.links.new(coord.outputs["Generated"], mapping2.inputs["Vector"])
    nt.links.new(mapping2.outputs["Vector"], fine.inputs["Vector"])
    mix = nt.nodes.new("ShaderNodeMix")
    mix.data_type = "FLOAT"
    mix.inputs["Factor"].default_value = 0.3
    nt.links.new(wave.outputs["Fac"], mix.inputs[2])
    nt.links.new(fine.outputs["Fac"], mix.inputs[3])
    ramp = nt.nodes.new("ShaderNodeValToRGB")
    cr = ramp.color_ramp
    cr.elements[0].position = 0.2
    cr.elements[0].color = (0.018, 0.010, 0.006, 1)
    cr.elements[1].position = 0.85
    cr.elements[1].color = (0.055, 0.032, 0.018, 1)
    nt.links.new(mix.outputs[0], ramp.inputs["Fac"])

    # Soft fall-off of the light towards the edges, strongest at the top and bottom bars.
    sep = nt.nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Generated"], sep.inputs["Vector"])
    vy = nt.nodes.new("ShaderNodeFloatCurve")
    c = vy.mapping.curves[0]
    c.points[0].location = (0.0, 0.22)
    c.points[1].location = (1.0, 0.30)
    for x, y in ((0.09, 0.45), (0.16, 0.9), (0.45, 1.0), (0.80, 0.92), (0.88, 0.55)):
        c.points.new(x, y)
    vy.mapping.update()
    nt.links.new(sep.outputs["Y"], vy.inputs["Value"])
    vx = nt.nodes.new("ShaderNodeFloatCurve")
    c = vx.mapping.curves[0]
    c.points[0].location = (0.0, 0.55)
    c.points[1].location = (1.0, 0.50)
    for x, y in ((0.25, 0.9), (0.45, 1.0), (0.7, 0.92)):
        c.points.new(x, y)
    vx.mapping.update()
    nt.links.new(sep.outputs["X"], vx.inputs["Value"])
    mul = nt.nodes.new("ShaderNodeMath")
    mul.operation = "MULTIPLY"
    nt.links.new(vy.outputs[0], mul.inputs[0])
    nt.links.new(vx.outputs[0], mul.inputs[1])
    shade = nt.nodes.new("ShaderNodeMix")
    shade.data_type = "RGBA"
    shade.blend_type = "MULTIPLY"
    shade.inputs["Factor"].default_value = 1.0
    # Colour inputs of the RGBA mix: A = 6, B = 7.
    nt.links.new(ramp.outputs["Color"], shade.inputs[6])
    comb = nt.nodes.new("ShaderNodeCombineColor")
    nt.links.new(mul.outputs[0], comb.inputs[0])
    nt.links.new(mul.outputs[0], comb.inputs[1])
    nt.links.new(mul.outputs[0], comb.inputs[2])
    nt.links.new(comb.outputs[0], shade.inputs[7])
    nt.links.new(shade.outputs[2], bsdf.inputs["Base Color"])

    # Worn varnish: glossier along the grain, dull in patches.
    wear = nt.nodes.new("ShaderNodeTexNoise")
    wear.inputs["Scale"].default_value = 3.0
    wear.inputs["Detail"].default_value = 6.0
    nt.links.new(coord.outputs["Generated"], wear.inputs["Vector"])
    rr = nt.nodes.new("ShaderNodeMapRange")
    rr.inputs["To Min"].default_value = 0.38
    rr.inputs["To Max"].default_value = 0.7
    nt.links.new(wear.outputs["Fac"], rr.inputs["Value"])
    nt.links.new(rr.outputs[0], bsdf.inputs["Roughness"])
    bsdf.inputs["Specular"].default_value = 0.35
    bump = nt.nodes.new("ShaderNodeBump")
    bump.inputs["Strength"].default_value = 0.08
    nt.links.new(wave.outputs["Fac"], bump.inputs["Height"])
    nt.links.new(bump.outputs["Normal"], bsdf.inputs["Normal"])
    board.data.materials.append(mat)

    # A sun has no area to sample on an open board, so the picture is free of noise.
    sun = bpy.data.lights.new("sun", "SUN")
    sun.energy = 4.0
    sun.angle = 0.3
    sun_o = bpy.data.objects.new("sun", sun)
    scene.collection.objects.link(sun_o)
    sun_o.rotation_euler = (0.45, -0.30, 0.0)

    cam_data = bpy.data.cameras.new("cam")
    cam_data.type = "ORTHO"
    cam_data.ortho_scale = wmm
    cam = bpy.data.objects.new("cam", cam_data)
    scene.collection.objects.link(cam)
    cam.location = (0, 0, 500)
    scene.camera = cam

    scene.render.filepath = os.path.join(out, "background.png")
    bpy.ops.render.render(write_still=True)


if __name__ == "__main__":
    main()
