"""The groundcover clusters' programs: material images and program tokens.

Textures {light, atlas}. The vertex shader (vs_1_1):
- light coordinates: the camera-space position q (w = 1) through the rows of
  the model's texture transform 0 (oT0.xy);
- the atlas coordinates of set 0 (oT1.xy);
- the lit colour ("lightDiffusePlusAmbient") in oD0, the shadowed colour
  ("lightAmbient") in oD1; no fixed-function fog (oFog = 1);
- the animated form moves each vertex in x and y by
  weight x amplitude x cos(frequency x p + phase), with "znAfs" =
  (amplitude, frequency, 0, phase), the weight the u of coordinate set 1 and
  p = x + y of coordinate set 2 (the sprite's place, so neighbours sway out
  of step). The cosine: t = theta / 2 pi + 0.5, x = 2 pi frac(t) - pi (the
  same angle in [-pi, pi)), then the series 1 - x^2/2 + x^4/4! - ... in x^2
  with the coefficients of "znConst2" and "znConst1" (z, w).

The pixel shader (ps_1_1): c = atlas x the part colour; out =
lerp(c x shadowed, c x lit, light alpha) (the light map's alpha is 255
minus the light, as the terrain's), alpha = atlas alpha x part alpha.

The material images name the engine's built-in constants ("grViewProj",
"grWorldView", "grTexTrans0", "grModelColor") and carry the cosine's
constants as literals; the program forms read every constant from the
registers of the cluster's 17 names in their order (c0 "grConstColor" to
c16 "grTexTrans0T1").
"""

import matbuild
import postproc
from postproc import ps, vs

postproc.OP.update(m4x4=0x14, m4x3=0x15)

# Register of each of the 17 names of the program forms.
NAMES = ['grConstColor', 'lightAmbient', 'lightDiffusePlusAmbient', 'znAfs', 'znConst3',
         'znConst1', 'znConst2', 'grZhot', 'grViewProjT0', 'grViewProjT1', 'grViewProjT2',
         'grViewProjT3', 'grWorldViewT0', 'grWorldViewT1', 'grWorldViewT2', 'grTexTrans0T0',
         'grTexTrans0T1']
C = {n: 'c%d' % i for i, n in enumerate(NAMES)}

ZN_CONST1 = (6.2831855, -3.1415927, 1.0, -0.5)
ZN_CONST2 = (-2.5239851e-07, 2.476090e-05, -0.0013888397, 0.041666642)
ZN_CONST3 = (0.15915494, 0.25, 0.001, 0.0)


def _num(v):
    # Plain decimals: the assembler reads no exponents.
    t = ('%.14f' % v).rstrip('0')
    return t + '0' if t.endswith('.') else t


def _matrix(op, dst, src, first):
    # The program forms write each row (the Direct3D 8 translation takes no
    # matrix macros); the images use the macro.
    rows = {'m4x4': 'xyzw', 'm4x3': 'xyz'}[op]
    name, _, mask = dst.partition('.')
    return ['dp4 %s.%s, %s, c%d' % (name, ch, src, first + i) for i, ch in enumerate(rows)]


def _vs_lines(animated, literals):
    # The images declare their inputs; the program forms leave that to the
    # device's vertex format (Direct3D 8 programs carry no declarations).
    lines = ['dcl_position v0', 'dcl_texcoord0 v7'] if literals else []
    if animated and literals:
        lines += ['dcl_texcoord1 v8', 'dcl_texcoord2 v9']
    if literals:
        lines += ['def %s, %s' % (C['znConst3'], ', '.join(_num(v) for v in ZN_CONST3)),
                  'def %s, %s' % (C['znConst1'], ', '.join(_num(v) for v in ZN_CONST1)),
                  'def %s, %s' % (C['znConst2'], ', '.join(_num(v) for v in ZN_CONST2))]
    lines += ['mov r5, %s' % C['znConst1']]  # its z is the 1 of the position's w
    if animated:
        lines += [
            'mov r3, %s' % C['znAfs'],
            'mov r4, %s' % C['znConst3'],
            'mov r6, %s' % C['znConst2'],
            'add r0.x, v9.x, v9.y',          # p
            'mad r0.x, r0.x, r3.y, r3.w',    # theta
            'mad r0.x, r0.x, r4.x, -r5.w',   # t = theta / 2 pi + 0.5
            'expp r0.y, r0.x',               # frac(t)
            'mad r0.x, r0.y, r5.x, r5.y',    # x in [-pi, pi)
            'mul r0.y, r0.x, r0.x',          # x^2
            'mad r1.x, r6.x, r0.y, r6.y',
            'mad r1.x, r1.x, r0.y, r6.z',
            'mad r1.x, r1.x, r0.y, r6.w',
            'mad r1.x, r1.x, r0.y, r5.w',
            'mad r1.x, r1.x, r0.y, r5.z',    # cos
            'mul r1.x, r1.x, r3.x',
            'mul r1.x, r1.x, v8.x',          # times the weight
            'mov r2, v0',
            'add r2.xy, r2, r1.x',
        ]
        position = 'r2'
    else:
        position = 'v0'
    if literals:
        lines += ['m4x4 oPos, %s, %s' % (position, C['grViewProjT0']),
                  'm4x3 r7.xyz, v0, %s' % C['grWorldViewT0']]
    else:
        lines += _matrix('m4x4', 'oPos', position, 8) + _matrix('m4x3', 'r7', 'v0', 12)
    lines += [
        'mov r7.w, r5.z',
        'dp4 oT0.x, r7, %s' % C['grTexTrans0T0'],
        'dp4 oT0.y, r7, %s' % C['grTexTrans0T1'],
        'mov oT1.xy, v7',
        'mov oD0, %s' % C['lightDiffusePlusAmbient'],
        'mov oD1, %s' % C['lightAmbient'],
        'mov oFog, r5.z',
    ]
    return lines


PS_LINES = [
    'tex t0',
    'tex t1',
    'mul r0, t1, %s' % C['grConstColor'],
    'mul r1.rgb, r0, v1',
    'mul r0.rgb, r0, v0',
    'lrp r0.rgb, t0.a, r1, r0',
]

# The images' constant tables: the built-ins at the program forms' registers.
VS_CONSTS = [(1, 1, 'lightAmbient'), (2, 1, 'lightDiffusePlusAmbient'), (3, 1, 'znAfs'),
             (8, 4, 'grViewProj'), (12, 3, 'grWorldView'), (15, 2, 'grTexTrans0')]
PS_CONSTS = [(0, 1, 'grModelColor')]

# Sampler states: address u and v (1, 2) clamp (3) for the light map, wrap
# for the atlas; magnification and minification (5, 6) linear (2).
LIGHT_SAMPLER = [(1 << 1) | (1 << 2) | (1 << 5) | (1 << 6), 3, 3, 2, 2]
ATLAS_SAMPLER = [(1 << 5) | (1 << 6), 2, 2]
# Render states: alpha test (15) on, source alpha over inverse source alpha
# (19, 20), no culling (22), reference 32 (24), greater (25), blending (27).
RENDER = [(1 << 15) | (1 << 19) | (1 << 20) | (1 << 22) | (1 << 24) | (1 << 25) | (1 << 27), 0,
          1, 5, 6, 1, 32, 5, 1]
# Coordinate words: the light map from the view-space position (0x2C) with a
# full matrix (0x10000) through transform map slot 0; the atlas as given.
COORDS = [0x1002C, 0xFFFFFFFF]
TRANSFORMS = [0, 0xFFFFFFFF]
# Pass flags: texture transforms (0x800).
PASS_FLAGS = 0x800


def _text(version, lines):
    return version + '\n' + ''.join(l + '\n' for l in lines)


def image(animated):
    vs_tokens = vs(_vs_lines(animated, True))
    chunk, _ = matbuild.dx9s(
        [(0, LIGHT_SAMPLER), (1, ATLAS_SAMPLER)],
        [(ps(PS_LINES), PS_CONSTS), (vs_tokens, VS_CONSTS)],
        [dict(name='high', ps=0x0101, vs=0x0101,
              passes=[dict(render=RENDER, samplers=[0, 1], ps=0, vs=1, coords=COORDS,
                           transforms=TRANSFORMS, flags=PASS_FLAGS)])])
    # Three coordinate sets (the sway's weight and place) when animated; one
    # transform; sort code 7 (the blended groundcover's order 10), flag 0x80
    # (translucent).
    # A device that cannot run the technique draws the layer chunk: the atlas
    # alone, blended (file op 6, the engine's op 7; layer flags 18), as the
    # fixed-function clusters do.
    layers = matbuild.grsn([6], [0], [-1], [18], [1])
    return matbuild.hmat(matbuild.grmt(3 if animated else 1, 2, 1, 7, 0x80, 0, [0x3] * 4),
                         layers, chunk)


def _words(name, tokens, text):
    rows = ['    ' + ' '.join('0x%08Xu,' % t for t in tokens[i:i + 6])
            for i in range(0, len(tokens), 6)]
    lines = ['const uint32_t %s[] = {' % name] + rows + ['};']
    lines.append('#ifdef ZN_CLUSTER_PROGRAM_LISTINGS')
    lines.append('const char %sText[] =' % name)
    lines += ['    "%s\\n"' % line for line in text.rstrip('\n').split('\n')]
    lines[-1] += ';'
    lines.append('#endif')
    return '\n'.join(lines)


def main(path):
    out = ['// Written by tools/matbuild/matbuild.py zones; do not edit.', '']
    out += [matbuild.as_cpp('kZnMatAnimated', image(True)), '']
    out += [matbuild.as_cpp('kZnMatPlain', image(False)), '']
    for name, animated in (('kZnVsAnimated', True), ('kZnVsPlain', False)):
        lines = _vs_lines(animated, True)
        out += [_words(name + 'Image', vs(lines), _text('vs_1_1', lines)), '']
    lines = _vs_lines(True, False)
    out += [_words('kZnVsProgram', vs(lines), _text('vs_1_1', lines)), '']
    out += [_words('kZnPsProgram', ps(PS_LINES), _text('ps_1_1', PS_LINES)), '']
    with open(path, 'w') as f:
        f.write('\n'.join(out))
