"""The sky domes' programmable materials as material images.

Each image is 'HMAT' with a 'GRMT' header and a 'DX9S' chunk of one
technique "high" with one pass of a vs_1_1 and a ps_1_1 shader. The dome
vertex carries its position, a grey colour g (growing from the horizon to
the top) and (u, v).

Main dome (opaque, textures: layer 1 texture 1, layer 1 texture 2, then the
same of layer 2):
- vs: clip position; coordinates 0 and 2 = (u, v), 1 and 3 = (u, v) +
  skyCloudScroll1; fog factor = g haze.x + haze.y (haze = skyHazeScale).
- ps, one layer: S = t0 t0.a; colour = t1.a t1 + (1 - t1.a) S.
- ps, two layers: sky = lerp of t0 t0.a and t2 t2.a by skyBlendWeights0.w;
  clouds = the same of t1 and t3 (colour times alpha, alpha kept);
  colour = sky (1 - clouds.a) + clouds.

Second dome (drawn as colour + (1 - alpha) x what lies behind, textures:
texture 3 of each layer):
- vs: clip position; coordinates 0 and 1 = (u, v) + skyCloudScroll2;
  oD0 = the haze colour with alpha h = g haze.x + haze.y; no device fog.
- ps, one layer: colour = lerp(h, t0, haze colour) t0.a, alpha t0.a.
- ps, two layers: T = lerp of t0 and t1 (colour times alpha) by
  skyBlendWeights0.w; colour = h T + (1 - h) haze colour T.a, alpha T.a.

Devices of explicit programs (Direct3D 8) take the same shading as six bare
token streams that all name the eight constants of PROGRAM_CONSTS, register
k standing for name k: the position from the three transposed rows of the
world-view-projection (the depth row gives both z and w), no declarations
and no definitions (a defined register would be renamed too).
"""

import matbuild
import postproc
from postproc import ps, vs

postproc.OP.update(m4x4=0x14)
postproc.USAGE['color'] = 10

MAIN_VS_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 1, 'skyCloudScroll1'), (5, 1, 'skyHazeScale')]
SECOND_VS_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 1, 'skyCloudScroll2'),
                    (5, 1, 'skyHazeScale'), (6, 1, 'grHazeColor')]
BLEND_CONSTS = [(0, 1, 'skyBlendWeights0')]

HEAD = ['dcl_position v0', 'dcl_color v5', 'dcl_texcoord0 v7', 'm4x4 oPos, v0, c0']
MAIN_VS_LINES = HEAD + [
    'mov oT0.xy, v7',
    'add oT1.xy, v7, c4',
    'mov oT2.xy, v7',
    'add oT3.xy, v7, c4',
    'mad oFog, v5.x, c5.x, c5.y',
]
SECOND_VS_LINES = HEAD[:3] + ['def c7, 1, 0, 0, 0'] + HEAD[3:] + [
    'add oT0.xy, v7, c4',
    'add oT1.xy, v7, c4',
    'mov oD0.xyz, c6',
    'mad oD0.w, v5.x, c5.x, c5.y',
    'mov r0, c7',
    'mov oFog, r0.x',
]
MAIN_PS1_LINES = [
    'tex t0',
    'tex t1',
    'mul r0, t0, t0.a',
    'lrp r0.rgb, t1.a, t1, r0',
]
MAIN_PS2_LINES = [
    'tex t0',
    'tex t1',
    'tex t2',
    'tex t3',
    'mul r0, t0, t0.a',
    'mul r1, t2, t2.a',
    'lrp r0, c0.a, r0, r1',         # sky
    'mul t1.rgb, t1, t1.a',
    'mul t3.rgb, t3, t3.a',
    'lrp r1, c0.a, t1, t3',         # clouds
    'mad r0.rgb, r0, 1-r1.a, r1',
]
SECOND_PS1_LINES = [
    'tex t0',
    'lrp r0.rgb, v0.a, t0, v0',
    '+mov r0.a, t0.a',
    'mul r0.rgb, r0, t0.a',
]
SECOND_PS2_LINES = [
    'tex t0',
    'tex t1',
    'mul t0.rgb, t0, t0.a',
    'mul t1.rgb, t1, t1.a',
    'lrp r0, c0.a, t0, t1',
    'mul r1.rgb, v0, r0.a',
    'lrp r0.rgb, v0.a, r0, r1',
]

# The constant names of the explicit programs, in register order c0-c7.
PROGRAM_CONSTS = ['grWorldViewProjT0', 'grWorldViewProjT1', 'grWorldViewProjT2',
                  'skyCloudScroll1', 'skyHazeScale', 'skyCloudScroll2', 'grFogColor',
                  'skyBlendWeights0']
PROG_POSITION = ['dp4 oPos.x, v0, c0', 'dp4 oPos.y, v0, c1', 'dp4 oPos.zw, v0, c2']
PROG_VS_MAIN_LINES = PROG_POSITION + [
    'mov oT0.xy, v7',
    'add oT1.xy, v7, c3',
    'mov oT2.xy, v7',
    'add oT3.xy, v7, c3',
    'mad oFog, v5.x, c4.x, c4.y',
]
PROG_VS_SECOND_LINES = PROG_POSITION + [
    'add oT0.xy, v7, c5',
    'add oT1.xy, v7, c5',
    'mov oD0.xyz, c6',
    'mad oD0.w, v5.x, c4.x, c4.y',
]
# The blend weight is c7 here.
PROG_PS_MAIN2_LINES = [l.replace('c0.a', 'c7.a') for l in MAIN_PS2_LINES]
PROG_PS_SECOND2_LINES = [l.replace('c0.a', 'c7.a') for l in SECOND_PS2_LINES]
EXPLICIT = [
    ('kSkyProgVsMain', 'vs_1_1', PROG_VS_MAIN_LINES),
    ('kSkyProgVsSecond', 'vs_1_1', PROG_VS_SECOND_LINES),
    ('kSkyProgPsMain1', 'ps_1_1', MAIN_PS1_LINES),
    ('kSkyProgPsMain2', 'ps_1_1', PROG_PS_MAIN2_LINES),
    ('kSkyProgPsSecond1', 'ps_1_1', SECOND_PS1_LINES),
    ('kSkyProgPsSecond2', 'ps_1_1', PROG_PS_SECOND2_LINES),
]

# Sampler states: magnification and minification (5, 6) linear (2), wrapping.
WRAP = [(1 << 5) | (1 << 6), 2, 2]
# Render states: blending off; for the second dome source one over inverse
# source alpha.
RENDER_OPAQUE = [1 << 27, 0, 0]
RENDER_OVER = [(1 << 19) | (1 << 20) | (1 << 27), 0, 2, 6, 1]
# Pass flags: no depth write.
PASS_FLAGS = 0x40

PROGRAMS = [
    ('kSkyVsMain', 'vs_1_1', MAIN_VS_LINES),
    ('kSkyVsSecond', 'vs_1_1', SECOND_VS_LINES),
    ('kSkyPsMain1', 'ps_1_1', MAIN_PS1_LINES),
    ('kSkyPsMain2', 'ps_1_1', MAIN_PS2_LINES),
    ('kSkyPsSecond1', 'ps_1_1', SECOND_PS1_LINES),
    ('kSkyPsSecond2', 'ps_1_1', SECOND_PS2_LINES),
]


def _tokens(version, lines):
    return vs(lines) if version == 'vs_1_1' else ps(lines)


def image(textures, ps_lines, ps_consts, vs_lines, vs_consts, render):
    samplers = [(t, WRAP) for t in range(textures)]
    chunk, _ = matbuild.dx9s(
        samplers, [(ps(ps_lines), ps_consts), (vs(vs_lines), vs_consts)],
        [dict(name='high', ps=0x0101, vs=0x0101,
              passes=[dict(render=render, samplers=list(range(textures)), ps=0, vs=1,
                           flags=PASS_FLAGS)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def images():
    return [
        ('kSkyMatMain1', image(2, MAIN_PS1_LINES, [], MAIN_VS_LINES, MAIN_VS_CONSTS,
                               RENDER_OPAQUE)),
        ('kSkyMatMain2', image(4, MAIN_PS2_LINES, BLEND_CONSTS, MAIN_VS_LINES, MAIN_VS_CONSTS,
                               RENDER_OPAQUE)),
        ('kSkyMatSecond1', image(1, SECOND_PS1_LINES, [], SECOND_VS_LINES, SECOND_VS_CONSTS,
                                 RENDER_OVER)),
        ('kSkyMatSecond2', image(2, SECOND_PS2_LINES, BLEND_CONSTS, SECOND_VS_LINES,
                                 SECOND_VS_CONSTS, RENDER_OVER)),
    ]


def _tokens_cpp(name, tokens):
    rows = ['    ' + ' '.join('0x%08Xu,' % t for t in tokens[i:i + 6])
            for i in range(0, len(tokens), 6)]
    return '\n'.join(['const uint32_t %s[] = {' % name] + rows + ['};'])


def _text_cpp(name, text):
    lines = ['const char %sText[] =' % name]
    lines += ['    "%s\\n"' % line for line in text.rstrip('\n').split('\n')]
    lines[-1] += ';'
    return '\n'.join(lines)


def _listing(version, lines):
    return version + '\n' + ''.join(l + '\n' for l in lines)


def main(path):
    out = ['// Written by tools/matbuild/matbuild.py sky; do not edit.', '']
    for name, data in images():
        out += [matbuild.as_cpp(name, data), '']
    # The explicit programs and the names of their constant registers.
    out += ['const char* const kSkyProgConsts[] = {']
    out += ['    "%s",' % n for n in PROGRAM_CONSTS] + ['};', '']
    for name, version, lines in EXPLICIT:
        out += [_tokens_cpp(name, _tokens(version, lines)), '']
    # The shaders again with their listings, for the assembler check.
    for name, version, lines in PROGRAMS:
        out += ['#ifdef SKY_PROGRAM_LISTINGS', _tokens_cpp(name, _tokens(version, lines)),
                _text_cpp(name, _listing(version, lines)), '#endif', '']
    for name, version, lines in EXPLICIT:
        out += ['#ifdef SKY_PROGRAM_LISTINGS', _text_cpp(name, _listing(version, lines)),
                '#endif', '']
    with open(path, 'w') as f:
        f.write('\n'.join(out))
