"""The model library's built-in material images.

The impostor program: 'HMAT' with a 'GRMT' header of one texture and a
'DX9S' chunk of one technique "medium" with one pass. Its vs_1_1 vertex
shader transforms the position by grWorldViewProj, passes the texture
coordinate (u, v, 1) through the two rows of grTexTrans0 (the billboard's
region of the sheet), writes the haze amount
    1 - max(1 - depth hh.y, min(hh.w - worldZ hh.z, hp.w - depth hp.z))
(hh = grHazeHeight, hp = grHazeParams, depth = view-space z, worldZ =
world z) into the diffuse colour and the fog output 1 (no fixed-function
fog on top). Its ps_1_1 pixel shader blends grHazeColor into the texture
colour by that amount, multiplies by the texture alpha and writes the
texture alpha: the picture is premultiplied, so the pass blends it with
source factor one over the inverse source alpha.

The blend images of blend-shader materials: 'HMAT' with a 'GRMT' header of
two or three textures (taken in stage order) and a 'DX9S' chunk of one
technique "medium" whose one pass has the ps_1_1 pixel shader below and
the engine's generated vertex shader (lit diffuse colour, every stage on
texture coordinate set 0):
    colour = t1 diffuse + t0 saturate(2 t1.a - 1)
    alpha  = saturate(2 t1.a) grConstColor.a
matImageBlend2 blends by that alpha (source alpha over its inverse) and
alpha-tests it (at least 1 of 255); matImageBlend2B, for blend mode 2,
draws opaque; matImageBlend3 is matImageBlend2's colour times twice the
third texture, saturated, blended like matImageBlend2.
"""

import matbuild
import postproc
from postproc import ps, vs

# Vertex constant registers.
IMPOSTOR_VS_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 2, 'grTexTrans0'), (6, 3, 'grWorldView'),
                      (9, 3, 'grWorld'), (12, 1, 'grHazeHeight'), (13, 1, 'grHazeParams')]
IMPOSTOR_PS_CONSTS = [(0, 1, 'grHazeColor')]

# Declarations, then definitions, in the order D3DX's assembler writes them.
IMPOSTOR_VS = vs([
    'dcl_position v0',
    'dcl_texcoord0 v1',
    'def c14, 1, 0, 0, 0',
    'dp4 oPos.x, v0, c0',
    'dp4 oPos.y, v0, c1',
    'dp4 oPos.z, v0, c2',
    'dp4 oPos.w, v0, c3',
    'mov r0.xy, v1',
    'mov r0.z, c14.x',
    'dp3 oT0.x, r0, c4',
    'dp3 oT0.y, r0, c5',
    'dp4 r1.x, v0, c8',             # depth: the view-space z
    'dp4 r1.y, v0, c11',            # the world z
    'mad r2.x, -r1.x, c13.z, c13.w',
    'mad r2.y, -r1.y, c12.z, c12.w',
    'min r2.x, r2.x, r2.y',
    'mad r2.z, -r1.x, c12.y, r0.z',  # r0.z holds 1
    'max r2.x, r2.x, r2.z',
    'add oD0, c14.x, -r2.x',
    'mov oFog, c14.x',
])

IMPOSTOR_PS = ps([
    'tex t0',
    'lrp r0.rgb, v0, c0, t0',
    'mul r0.rgb, r0, t0.a',
    '+mov r0.a, t0.a',
])

# Sampler: address u and v clamp (3), magnification and minification linear (2).
SAMPLER_BLOCK = postproc.SAMPLER_BLOCK
# Render states: source blend one (2), destination blend inverse source
# alpha (6), alpha blending on.
RENDER_PREMULTIPLIED = [(1 << 19) | (1 << 20) | (1 << 27), 0, 2, 6, 1]
# Pass flag: the draw code loads the texture transforms of the coordinates.
PASS_TEX_TRANSFORMS = 0x800


BLEND_PS_HEAD = [
    'tex t0',
    'tex t1',
    'add_sat r0.a, t1_bias.a, t1_bias.a',
    '+mul r1.rgb, t1, v0',
    'add_sat t1.a, t1.a, t1.a',
    '+mad r0.rgb, t0, r0.a, r1',
]
BLEND2_PS = ps(BLEND_PS_HEAD + ['mul r0.a, t1.a, c0.a'])
BLEND3_PS = ps(BLEND_PS_HEAD[:2] + ['tex t2'] + BLEND_PS_HEAD[2:] +
               ['mul_x2_sat r0.rgb, r0, t2', '+mul r0.a, t1.a, c0.a'])
BLEND_PS_CONSTS = [(0, 1, 'grConstColor')]
# Render states: source alpha (5) over its inverse (6), blending on; alpha
# test (15) on, reference (24) 1, function (25) greater or equal (7).
RENDER_BLEND_TESTED = [(1 << 15) | (1 << 19) | (1 << 20) | (1 << 24) | (1 << 25) | (1 << 27), 0,
                       1, 5, 6, 1, 7, 1]
RENDER_OPAQUE = [1 << 27, 0, 0]
# Key flag of the generated vertex shader: the lit diffuse colour.
KEY_DIFFUSE = 0x1
# Sampler: wrap, magnification, minification and mip filters linear.
WRAP_LINEAR = [(1 << 5) | (1 << 6) | (1 << 7), 2, 2, 2]


def blend_image(textures, pixel, render):
    # Shader 1 does not exist: the pass takes the generated vertex shader.
    chunk, _ = matbuild.dx9s(
        [(t, WRAP_LINEAR) for t in range(textures)], [(pixel, BLEND_PS_CONSTS)],
        [dict(name='medium', ps=0x0101, vs=0x0101,
              passes=[dict(render=render, samplers=list(range(textures)), ps=0, vs=1,
                           coords=[0] * textures, transforms=[0xFFFFFFFF] * textures,
                           key=KEY_DIFFUSE)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def impostor_image():
    chunk, _ = matbuild.dx9s(
        [(0, SAMPLER_BLOCK)], [(IMPOSTOR_PS, IMPOSTOR_PS_CONSTS), (IMPOSTOR_VS, IMPOSTOR_VS_CONSTS)],
        [dict(name='medium', ps=0x0101, vs=0x0101,
              passes=[dict(render=RENDER_PREMULTIPLIED, samplers=[0], ps=0, vs=1, coords=[0],
                           transforms=[0], flags=PASS_TEX_TRANSFORMS)])])
    return matbuild.hmat(matbuild.grmt(0, 1, 1, 0, 0, 0, [1] * 4), chunk)


def write(path, images):
    text = ['// Written by tools/matbuild/matbuild.py model; do not edit.', '']
    for name, data in images:
        text += [matbuild.as_cpp(name, data), '']
    with open(path, 'w') as f:
        f.write('\n'.join(text))


def main(impostor_path, blend_path):
    write(impostor_path, [('kMdlImpostorProgram', impostor_image())])
    write(blend_path, [('kMatImageBlend2', blend_image(2, BLEND2_PS, RENDER_BLEND_TESTED)),
                       ('kMatImageBlend2B', blend_image(2, BLEND2_PS, RENDER_OPAQUE)),
                       ('kMatImageBlend3', blend_image(3, BLEND3_PS, RENDER_BLEND_TESTED))])
