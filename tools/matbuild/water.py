"""The programmable water surface (technique 3) as a material image.

'HMAT' with a 'GRMT' header over four textures (bump, reflection target,
ramp, base) and a 'DX9S' chunk of one technique "high" with one pass:

- vs_1_1: the clip position; the view-space position q (w = 1) through the
  model's texture transforms of the bump (stage 0), the reflection target
  (stage 1, projective: its third row gives z and w) and the base (stage 3);
  the ramp coordinate (u = v) = waterFresnel.x times the z of the unit vector
  from the camera to the vertex's world position; the haze factor
  h = grHazeParams.w - q.z grHazeParams.z in oD0 (clamped by the
  rasterizer), and no fixed-function fog (oFog = 1).
- ps_1_1: the reflection offset by the bump texel through the bump matrix
  (texbem); P = base x waterPattern; R = reflection x waterAbsorption;
  a = ramp alpha x waterAbsorption.w; colour = P.a P + (1 - P.a) a R;
  tau = (1 - P.a)(1 - a); colour = h colour + (1 - h) haze colour and
  alpha = 1 - tau h, drawn as colour + (1 - alpha) x what lies behind.

The specular surface (technique 4) adds a second pass over the bump, the
spot and the ramp: the spot (the model's texture transform 3 from q,
projective) offset by the bump texel, times waterSpecularColor and h, added
to what lies behind.
"""

import matbuild
import postproc
from postproc import ps, vs

postproc.OP.update(m4x4=0x14, m4x3=0x15, texbem=0x43)

VS_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 3, 'grWorldView'), (7, 3, 'grWorld'),
             (10, 1, 'grCameraPosition'), (11, 1, 'waterFresnel'), (12, 3, 'grTexTrans0'),
             (15, 3, 'grTexTrans1'), (18, 3, 'grTexTrans3'), (21, 1, 'grHazeParams')]
PS_CONSTS = [(0, 1, 'waterPattern'), (1, 1, 'waterAbsorption'), (2, 1, 'grHazeColor')]

VS_LINES = [
    'dcl_position v0',
    'def c22, 1, 0, 0, 0',
    'm4x4 oPos, v0, c0',
    'm4x3 r0.xyz, v0, c4',          # q, view space
    'mov r1, c22',
    'mov r0.w, r1.x',
    'dp4 oT0.x, r0, c12',           # bump
    'dp4 oT0.y, r0, c13',
    'dp4 oT1.x, r0, c15',           # reflection target, projective
    'dp4 oT1.y, r0, c16',
    'dp4 oT1.zw, r0, c17',
    'dp4 oT3.x, r0, c18',           # base
    'dp4 oT3.y, r0, c19',
    'm4x3 r2.xyz, v0, c7',          # world position
    'add r2.xyz, r2, -c10',         # from the camera
    'dp3 r2.w, r2, r2',
    'rsq r2.w, r2.w',
    'mul r2.z, r2.z, r2.w',
    'mul oT2.xy, r2.z, c11.x',      # ramp
    'mad oD0, -r0.z, c21.z, c21.w', # haze factor
    'mov oFog, r1.x',
]
PS_LINES = [
    'def c3, 1, 1, 1, 1',
    'tex t0',
    'texbem t1, t0',
    'tex t2',
    'tex t3',
    'mul r0, t3, c0',               # P
    'mul r1.rgb, t1, c1',           # R
    '+mul r1.a, t2.a, c1.a',        # a
    'mul r1.rgb, r1, r1.a',         # a R
    '+mul r1.a, 1-r0.a, 1-r1.a',    # tau
    'lrp r0.rgb, r0.a, r0, r1',     # P.a P + (1 - P.a) a R
    '+mov r0.a, r1.a',
    'lrp r0.rgb, v0, r0, c2',       # haze
    '+mad r0.a, -r0.a, v0.a, c3.a',  # 1 - tau h
]

# Sampler states: address u and v (1, 2) clamp (3) for the reflection target;
# magnification and minification (5, 6) linear (2) for all.
WRAP = [(1 << 5) | (1 << 6), 2, 2]
CLAMP = [(1 << 1) | (1 << 2) | (1 << 5) | (1 << 6), 3, 3, 2, 2]
# Render states: source one over inverse source alpha (19, 20, 27).
RENDER = [(1 << 19) | (1 << 20) | (1 << 27), 0, 2, 6, 1]
# Coordinate words: the view-space position (0x2C) with a full matrix
# (0x10000), the reflection's four components projected (0x100); the ramp's
# takes no transform. Transform words: the material's transform map slots,
# the bump stage's bump matrix (0x100) from the same slot.
COORDS = [0x1002C, 0x1012C, 0xFFFFFFFF, 0x1002C]
TRANSFORMS = [0x102, 1, 0xFFFFFFFF, 0]
# Pass flags: no depth write (0x40), bump matrices (0x400) and texture
# transforms (0x800).
PASS_FLAGS = 0x40 | 0x400 | 0x800


VS = vs(VS_LINES)
PS = ps(PS_LINES)
VS_TEXT = 'vs_1_1\n' + ''.join(l + '\n' for l in VS_LINES)
PS_TEXT = 'ps_1_1\n' + ''.join(l + '\n' for l in PS_LINES)


SPOT_VS_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 3, 'grWorldView'), (7, 3, 'grTexTrans0'),
                  (10, 3, 'grTexTrans1'), (13, 1, 'grHazeParams')]
SPOT_PS_CONSTS = [(0, 1, 'waterSpecularColor')]
SPOT_VS_LINES = [
    'dcl_position v0',
    'def c14, 1, 0, 0, 0',
    'm4x4 oPos, v0, c0',
    'm4x3 r0.xyz, v0, c4',          # q, view space
    'mov r1, c14',
    'mov r0.w, r1.x',
    'dp4 oT0.x, r0, c7',            # bump
    'dp4 oT0.y, r0, c8',
    'dp4 oT1.x, r0, c10',           # spot, projective
    'dp4 oT1.y, r0, c11',
    'dp4 oT1.zw, r0, c12',
    'mad oD0, -r0.z, c13.z, c13.w', # haze factor
    'mov oFog, r1.x',
]
SPOT_PS_LINES = [
    'tex t0',
    'texbem t1, t0',
    'mul r0, t1, c0',
    'mul r0, r0, v0',
]
SPOT_VS = vs(SPOT_VS_LINES)
SPOT_PS = ps(SPOT_PS_LINES)
SPOT_VS_TEXT = 'vs_1_1\n' + ''.join(l + '\n' for l in SPOT_VS_LINES)
SPOT_PS_TEXT = 'ps_1_1\n' + ''.join(l + '\n' for l in SPOT_PS_LINES)
# The spot is added: source and destination factors one.
RENDER_ADD = [(1 << 19) | (1 << 20) | (1 << 27), 0, 2, 2, 1]


def _first_pass():
    return dict(render=RENDER, samplers=[0, 1, 2, 3], ps=0, vs=1, coords=COORDS,
                transforms=TRANSFORMS, flags=PASS_FLAGS)


def image():
    samplers = [(0, WRAP), (1, CLAMP), (2, CLAMP), (3, WRAP)]
    chunk, _ = matbuild.dx9s(
        samplers, [(PS, PS_CONSTS), (VS, VS_CONSTS)],
        [dict(name='high', ps=0x0101, vs=0x0101, passes=[_first_pass()])])
    # Three texture transforms: the material maps slots 0 to 2 of the model.
    return matbuild.hmat(matbuild.grmt(0, 4, 3, 0, 0, 0, [0xF] * 4), chunk)


def specular_image():
    """Textures bump, reflection target, ramp, base, spot; transform slots 0
    to 3 (the spot's is 3)."""
    samplers = [(0, WRAP), (1, CLAMP), (2, CLAMP), (3, WRAP), (4, CLAMP)]
    spot = dict(render=RENDER_ADD, samplers=[0, 4], ps=2, vs=3, coords=[0x1002C, 0x1012C],
                transforms=[0x102, 3], flags=PASS_FLAGS)
    chunk, _ = matbuild.dx9s(
        samplers, [(PS, PS_CONSTS), (VS, VS_CONSTS), (SPOT_PS, SPOT_PS_CONSTS),
                   (SPOT_VS, SPOT_VS_CONSTS)],
        [dict(name='high', ps=0x0101, vs=0x0101, passes=[_first_pass(), spot])])
    return matbuild.hmat(matbuild.grmt(0, 5, 4, 0, 0, 0, [0x1F] * 4), chunk)


def _words(name, tokens, text):
    rows = ['    ' + ' '.join('0x%08Xu,' % t for t in tokens[i:i + 6])
            for i in range(0, len(tokens), 6)]
    lines = ['const uint32_t %s[] = {' % name] + rows + ['};']
    lines.append('const char %sText[] =' % name)
    lines += ['    "%s\\n"' % line for line in text.rstrip('\n').split('\n')]
    lines[-1] += ';'
    return '\n'.join(lines)


def main(path):
    out = ['// Written by tools/matbuild/matbuild.py water; do not edit.', '']
    out += [matbuild.as_cpp('kWaterMatReflect', image()), '']
    out += [_words('kWaterVsReflect', VS, VS_TEXT), '']
    out += [_words('kWaterPsReflect', PS, PS_TEXT), '']
    out += [matbuild.as_cpp('kWaterMatSpecular', specular_image()), '']
    out += [_words('kWaterVsSpot', SPOT_VS, SPOT_VS_TEXT), '']
    out += [_words('kWaterPsSpot', SPOT_PS, SPOT_PS_TEXT), '']
    with open(path, 'w') as f:
        f.write('\n'.join(out))
