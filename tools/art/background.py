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
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    mat = bpy.data.materials.new("walnut")
    mat.use_nodes = True
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    coord = nt.nodes.new("ShaderNodeTexCoord")
    obj_xyz = nt.nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Object"], obj_xyz.inputs["Vector"])

    def math_node(op, a, b=None):
        m = nt.nodes.new("ShaderNodeMath")
        m.operation = op
        for i, v in enumerate((a, b)):
            if v is None:
                continue
            if isinstance(v, (int, float)):
                m.inputs[i].default_value = v
            else:
                nt.links.new(v, m.inputs[i])
        return m.outputs[0]

    # Boards 100 mm wide run across the picture; each has its own grain and tint, and a thin
    # dark seam lies between neighbours.
    ymm = obj_xyz.outputs["Y"]
    across = math_node("DIVIDE", math_node("ADD", ymm, 150.0), 100.0)
    board_idx = math_node("FLOOR", across)
    in_board = math_node("SUBTRACT", across, board_idx)
    edge_mm = math_node("MULTIPLY", math_node("MINIMUM", in_board, math_node("SUBTRACT", 1.0, in_board)), 100.0)
    seam = math_node("ADD", math_node("MULTIPLY", math_node("SMOOTH_MIN", math_node("DIVIDE", edge_mm, 0.9), 1.0), 0.7), 0.3)

    grain_vec = nt.nodes.new("ShaderNodeCombineXYZ")
    nt.links.new(math_node("MULTIPLY", math_node("ADD", obj_xyz.outputs["X"],
                                                 math_node("MULTIPLY", board_idx, 137.0)), 0.012),
                 grain_vec.inputs["X"])
    nt.links.new(math_node("MULTIPLY", ymm, 0.45), grain_vec.inputs["Y"])
    nt.links.new(math_node("MULTIPLY", board_idx, 3.7), grain_vec.inputs["Z"])
    fibres = nt.nodes.new("ShaderNodeTexNoise")
    fibres.inputs["Scale"].default_value = 1.0
    fibres.inputs["Detail"].default_value = 12.0
    fibres.inputs["Roughness"].default_value = 0.62
    fibres.inputs["Distortion"].default_value = 0.4
    nt.links.new(grain_vec.outputs[0], fibres.inputs["Vector"])
    wave = nt.nodes.new("ShaderNodeTexWave")
    wave.wave_type = "BANDS"
    wave.bands_direction = "Y"
    wave.inputs["Scale"].default_value = 0.55
    wave.inputs["Distortion"].default_value = 7.0
    wave.inputs["Detail"].default_value = 4.0
    wave.inputs["Detail Scale"].default_value = 1.2
    wave_vec = nt.nodes.new("ShaderNodeVectorMath")
    wave_vec.operation = "MULTIPLY"
    wave_vec.inputs[1].default_value = (1.0, 0.16, 1.0)
    nt.links.new(grain_vec.outputs[0], wave_vec.inputs[0])
    nt.links.new(wave_vec.outputs[0], wave.inputs["Vector"])
    mix = nt.nodes.new("ShaderNodeMix")
    mix.data_type = "FLOAT"
    mix.inputs["Factor"].default_value = 0.72
    nt.links.new(wave.outputs["Fac"], mix.inputs[2])
    nt.links.new(fibres.outputs["Fac"], mix.inputs[3])
    ramp = nt.nodes.new("ShaderNodeValToRGB")
    cr = ramp.color_ramp
    cr.elements[0].position = 0.30
    cr.elements[0].color = (0.011, 0.0052, 0.0026, 1)
    cr.elements[1].position = 0.80
    cr.elements[1].color = (0.050, 0.024, 0.010, 1)
    nt.links.new(mix.outputs[0], ramp.inputs["Fac"])
    tint = nt.nodes.new("ShaderNodeTexWhiteNoise")
    tint.noise_dimensions = "1D"
    nt.links.new(board_idx, tint.inputs["W"])
    board_shade = math_node("MULTIPLY", math_node("ADD", math_node("MULTIPLY", tint.outputs["Value"], 0.35), 0.82), seam)

    # Soft fall-off of the light towards the edges, strongest at the top and bottom bars.
    sep = nt.nodes.new("ShaderNodeSeparateXYZ")
    nt.links.new(coord.outputs["Generated"], sep.inputs["Vector"])
    vy = nt.nodes.new("ShaderNodeFloatCurve")
    c = vy.mapping.curves[0]
    c.points[0].location = (0.0, 0.22)
    c.points[1].location = (1.0, 0.2)
    for x, y in ((0.06, 0.38), (0.13, 0.8), (0.45, 1.0), (0.80, 0.9), (0.88, 0.48), (0.93, 0.3)):
        c.points.new(x, y)
    vy.mapping.update()
    nt.links.new(sep.outputs["Y"], vy.inputs["Value"])
    vx = nt.nodes.new("ShaderNodeFloatCurve")
    c = vx.mapping.curves[0]
    c.points[0].location = (0.0, 0.6)
    c.points[1].location = (1.0, 0.55)
    for x, y in ((0.2, 0.85), (0.45, 1.0), (0.75, 0.88)):
        c.points.new(x, y)
    vx.mapping.update()
    nt.links.new(sep.outputs["X"], vx.inputs["Value"])
    mul = nt.nodes.new("ShaderNodeMath")
    mul.operation = "MULTIPLY"
    nt.links.new(vy.outputs[0], mul.inputs[0])
    nt.links.new(vx.outputs[0], mul.inputs[1])
    mul = math_node("MULTIPLY", mul.outputs[0], board_shade)
    shade = nt.nodes.new("ShaderNodeMix")
    shade.data_type = "RGBA"
    shade.blend_type = "MULTIPLY"
    shade.inputs["Factor"].default_value = 1.0
    # Colour inputs of the RGBA mix: A = 6, B = 7.
    nt.links.new(ramp.outputs["Color"], shade.inputs[6])
    comb = nt.nodes.new("ShaderNodeCombineColor")
    for i in range(3):
        nt.links.new(mul, comb.inputs[i])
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
    nt.links.new(math_node("MULTIPLY", mix.outputs[0], seam), bump.inputs["Height"])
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
