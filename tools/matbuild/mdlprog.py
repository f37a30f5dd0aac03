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


def impostor_image():
    chunk, _ = matbuild.dx9s(
        [(0, SAMPLER_BLOCK)], [(IMPOSTOR_PS, IMPOSTOR_PS_CONSTS), (IMPOSTOR_VS, IMPOSTOR_VS_CONSTS)],
        [dict(name='medium', ps=0x0101, vs=0x0101,
              passes=[dict(render=RENDER_PREMULTIPLIED, samplers=[0], ps=0, vs=1, coords=[0],
                           transforms=[0], flags=PASS_TEX_TRANSFORMS)])])
    return matbuild.hmat(matbuild.grmt(0, 1, 1, 0, 0, 0, [1] * 4), chunk)


def main(impostor_path):
    text = ['// Written by tools/matbuild/matbuild.py model; do not edit.', '',
            matbuild.as_cpp('kMdlImpostorProgram', impostor_image()), '']
    with open(impostor_path, 'w') as f:
        f.write('\n'.join(text))
