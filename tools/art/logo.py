"""The maker's wordmark: an SVG of plain paths in opaque black (the editor recolours it) and a
small white PNG for the about box, both from the same outlines.

    blender -b -t 4 -P tools/art/logo.py -- --out DIR
"""

import os
import sys

import bpy

WORD = "Corvane"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
VIEW_W, VIEW_H = 722.30582, 134.12806
PNG_W, PNG_H = 165, 32


def outline_object():
    curve = bpy.data.curves.new("word", "FONT")
    curve.body = WORD
    curve.font = bpy.data.fonts.load(FONT)
    curve.size = 1.0
    curve.space_character = 1.06
    obj = bpy.data.objects.new("word", curve)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.convert(target="CURVE")
    return bpy.context.view_layer.objects.active


def splines(obj):
    out = []
    for s in obj.data.splines:
        pts = [(p.co.x, p.co.y, p.handle_left.x, p.handle_left.y, p.handle_right.x, p.handle_right.y)
               for p in s.bezier_points]
        if pts:
            out.append(pts)
    return out


def write_svg(path, shapes):
    xs = [v for s in shapes for p in s for v in (p[0], p[2], p[4])]
    ys = [v for s in shapes for p in s for v in (p[1], p[3], p[5])]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    scale = min(VIEW_W / (x1 - x0), VIEW_H / (y1 - y0))
    ox = (VIEW_W - (x1 - x0) * scale) / 2
    oy = (VIEW_H - (y1 - y0) * scale) / 2

    def tx(x, y):
        return "%.3f %.3f" % (ox + (x - x0) * scale, oy + (y1 - y) * scale)

    d = []
    for s in shapes:
        d.append("M" + tx(s[0][0], s[0][1]))
        n = len(s)
        for i in range(n):
            a, b = s[i], s[(i + 1) % n]
            d.append("C" + tx(a[4], a[5]) + " " + tx(b[2], b[3]) + " " + tx(b[0], b[1]))
        d.append("Z")
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%.5f" height="%.5f" '
                'viewBox="0 0 %.5f %.5f">\n' % (VIEW_W, VIEW_H, VIEW_W, VIEW_H))
        f.write('<path fill="#000000" fill-rule="evenodd" d="%s"/>\n' % " ".join(d))
        f.write("</svg>\n")
    return (x0, x1, y0, y1)


def render_png(path, obj, bounds):
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 64
    scene.cycles.use_denoising = False
    scene.cycles.filter_width = 1.0
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 4
    scene.render.film_transparent = True
    scene.render.resolution_x = PNG_W
    scene.render.resolution_y = PNG_H
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.compression = 90
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.look = "None"
    mat = bpy.data.materials.new("white")
    mat.use_nodes = True
    nt = mat.node_tree
    nt.nodes.remove(nt.nodes["Principled BSDF"])
    em = nt.nodes.new("ShaderNodeEmission")
    em.inputs["Color"].default_value = (1, 1, 1, 1)
    nt.links.new(em.outputs[0], nt.nodes["Material Output"].inputs["Surface"])
    obj.data.materials.clear()
    obj.data.materials.append(mat)
    x0, x1, y0, y1 = bounds
    cam_data = bpy.data.cameras.new("cam")
    cam_data.type = "ORTHO"
    # Fit the word into the picture with a pixel of margin on its longer side.
    margin = 2.0
    scale = max((x1 - x0) / (PNG_W - margin), (y1 - y0) / (PNG_H - margin))
    cam_data.ortho_scale = PNG_W * scale
    cam = bpy.data.objects.new("cam", cam_data)
    scene.collection.objects.link(cam)
    cam.location = ((x0 + x1) / 2, (y0 + y1) / 2, 10)
    scene.camera = cam
    world = scene.world or bpy.data.worlds.new("w")
    scene.world = world
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    opts = dict(zip(argv[::2], argv[1::2]))
    out = opts["--out"]
    os.makedirs(out, exist_ok=True)
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o, do_unlink=True)
    obj = outline_object()
    bounds = write_svg(os.path.join(out, "logo.svg"), splines(obj))
    render_png(os.path.join(out, "logo_about.png"), obj, bounds)


if __name__ == "__main__":
    main()
