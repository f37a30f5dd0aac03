"""The terrain's ground materials as material images.

Each image is 'HMAT' with a 'GRMT' header and a 'DX9S' chunk of one
technique "high" with one pass: a vs_1_1 vertex shader that transforms the
position by grWorldViewProj, passes the texture coordinates on and puts the
lit colour ("lightDiffusePlusAmbient") in oD0 and the shadowed colour
("lightAmbient") in oD1, and a ps_1_1 pixel shader:

- layered ground (textures: atlas, atlas, atlas, light map; coordinate sets
  0, 1, 2 and the chunk-wide set 3):
  ground = lerp(lerp(t0, t1, t1.a), t2, t2.a);
  out = lerp(v0 ground, v1 ground, t3.a)
- colour chunk (textures: colour, light map; one coordinate set for both):
  out = lerp(v0 t0, v1 t0, t1.a)

The light map's alpha is 255 minus the light, so a fully lit texel shows
v0 x ground. The shaders are assembled with the token helpers of the screen
post-processing programs.
"""

import matbuild
import postproc
from postproc import ps, vs

ATTROUT = 5
TEXCOORD = 5  # declaration usage


def _dcl(usage, index, reg):
    return [postproc.OP['dcl'], 0x80000000 | usage | index << 16, postproc.dst(reg)]


def _od(n, mask=0xF):
    return 0x80000000 | (ATTROUT << 28) | n | mask << 16


def vs_ground(coords):
    """coords: the input coordinate set of each output oT0.. (v7 + set)."""
    tokens = vs([])[:-1]  # version only
    tokens += _dcl(0, 0, 'v0')
    for s in sorted(set(coords)):
        tokens += _dcl(TEXCOORD, s, 'v%d' % (7 + s))
    m4x4 = 0x14
    tokens += [m4x4, postproc.dst('oPos'), postproc.src('v0'), postproc.src('c0')]
    for out, s in enumerate(coords):
        tokens += [postproc.OP['mov'], postproc.dst('oT%d.xy' % out), postproc.src('v%d' % (7 + s))]
    tokens += [postproc.OP['mov'], _od(0), postproc.src('c4')]
    tokens += [postproc.OP['mov'], _od(1), postproc.src('c5')]
    return tokens + [postproc.END]


VS_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 1, 'lightDiffusePlusAmbient'), (5, 1, 'lightAmbient')]

VS_LAYERED = vs_ground([0, 1, 2, 3])
VS_COLOR = vs_ground([0, 0])

PS_LAYERED = ps(['tex t0', 'tex t1', 'tex t2', 'tex t3',
                 'lrp r0, t1.a, t1, t0', 'lrp r0, t2.a, t2, r0',
                 'mul r1, r0, v0', 'mul r0, r0, v1', 'lrp r0, t3.a, r0, r1'])
PS_COLOR = ps(['tex t0', 'tex t1', 'mul r1, t0, v0', 'mul r0, t0, v1', 'lrp r0, t1.a, r0, r1'])

# The texts Wine's assembler is given to check the tokens above.
VS_LAYERED_TEXT = ('vs_1_1\ndcl_position v0\ndcl_texcoord0 v7\ndcl_texcoord1 v8\n'
                   'dcl_texcoord2 v9\ndcl_texcoord3 v10\nm4x4 oPos, v0, c0\nmov oT0.xy, v7\n'
                   'mov oT1.xy, v8\nmov oT2.xy, v9\nmov oT3.xy, v10\nmov oD0, c4\nmov oD1, c5\n')
VS_COLOR_TEXT = ('vs_1_1\ndcl_position v0\ndcl_texcoord0 v7\nm4x4 oPos, v0, c0\n'
                 'mov oT0.xy, v7\nmov oT1.xy, v7\nmov oD0, c4\nmov oD1, c5\n')
PS_LAYERED_TEXT = ('ps_1_1\ntex t0\ntex t1\ntex t2\ntex t3\nlrp r0, t1.a, t1, t0\n'
                   'lrp r0, t2.a, t2, r0\nmul r1, r0, v0\nmul r0, r0, v1\nlrp r0, t3.a, r0, r1\n')
PS_COLOR_TEXT = ('ps_1_1\ntex t0\ntex t1\nmul r1, t0, v0\nmul r0, t0, v1\n'
                 'lrp r0, t1.a, r0, r1\n')


# The shine pass of wet ground: the view direction reflected about the world
# normal into the cube texture, times the shine colour
# v0 = trnShinyStrength x (1 - smoothstep(s)),
# s = clamp((world z x trnShinyHeight.x + trnShinyStep.x) x trnShinyStep.y, 0, 1).
postproc.OP.update(m4x4=0x14, m4x3=0x15, m3x3=0x17)
postproc.USAGE['normal'] = 3

SHINE_CONSTS = [(0, 4, 'grWorldViewProj'), (4, 4, 'grWorld'), (8, 1, 'grCameraPosition'),
                (9, 1, 'trnShinyHeight'), (10, 1, 'trnShinyStep'), (11, 1, 'trnShinyStrength'),
                (12, 1, 'trnConst0')]
VS_SHINE_LINES = [
    'dcl_position v0', 'dcl_normal v3',
    'm4x4 oPos, v0, c0',
    'm4x3 r0.xyz, v0, c4',            # world position
    'm3x3 r1.xyz, v3, c4',            # world normal, made unit
    'dp3 r1.w, r1, r1', 'rsq r1.w, r1.w', 'mul r1.xyz, r1, r1.w',
    'add r2.xyz, c8, -r0',            # e: toward the camera, made unit
    'dp3 r2.w, r2, r2', 'rsq r2.w, r2.w', 'mul r2.xyz, r2, r2.w',
    'dp3 r3.x, r2, r1', 'add r3.x, r3.x, r3.x',
    'mad oT0.xyz, r1, r3.x, -r2',     # R = -e + 2 (e . n) n
    'mov r5, c10', 'mov r6, c12',     # the step and (1, 0, 0, 0)
    'mul r4.x, r0.z, c9.x', 'add r4.x, r4.x, r5.x', 'mul r4.x, r4.x, r5.y',
    'max r4.x, r4.x, r6.y', 'min r4.x, r4.x, r6.x',
    'mad r4.y, r4.x, r5.z, r5.w',     # 3 - 2 s
    'mul r4.z, r4.x, r4.x', 'mul r4.y, r4.y, r4.z', 'add r4.y, r6.x, -r4.y',
    'mul oD0, c11, r4.y',
]
VS_SHINE = vs(VS_SHINE_LINES)
PS_SHINE = ps(['tex t0', 'mul r0, t0, v0'])
VS_SHINE_TEXT = 'vs_1_1\n' + ''.join(l + '\n' for l in VS_SHINE_LINES)
PS_SHINE_TEXT = 'ps_1_1\ntex t0\nmul r0, t0, v0\n'
# The shine is added to the ground: source and destination factors one.
RENDER_ADD = [(1 << 19) | (1 << 20) | (1 << 27), 0, 2, 2, 1]


# With a normal texture: t0 = world x, y x trnShinyScale (the normal
# texture's coordinates); t1 .. t3 = the rows of the surface frame (tangent
# and binormal scaled by trnNScale, normal) with the unit vector toward the
# camera in their w; the pixel program turns the texel (2 x colour - 1)
# through the frame and reflects the eye about it into the cube (t3).
NORMAL_CONSTS = SHINE_CONSTS + [(13, 1, 'trnShinyScale'), (14, 1, 'trnNScale')]
VS_NORMAL_LINES = VS_SHINE_LINES[:VS_SHINE_LINES.index('dcl_normal v3') + 1] + [
    'm4x4 oPos, v0, c0',
    'm4x3 r0.xyz, v0, c4',
    'm3x3 r1.xyz, v3, c4',
    'dp3 r1.w, r1, r1', 'rsq r1.w, r1.w', 'mul r1.xyz, r1, r1.w',
    'add r2.xyz, c8, -r0',
    'dp3 r2.w, r2, r2', 'rsq r2.w, r2.w', 'mul r2.xyz, r2, r2.w',
    'mul oT0.xy, r0, c13',
    'mov r6, c12',
    'mov r3.x, r1.z', 'mov r3.y, r6.y', 'mov r3.z, -r1.x',   # tangent (n.z, 0, -n.x)
    'dp3 r3.w, r3, r3', 'rsq r3.w, r3.w', 'mul r3.xyz, r3, r3.w',
    'mul r4.xyz, r1.yzxw, r3.zxyw', 'mad r4.xyz, -r3.yzxw, r1.zxyw, r4',  # binormal n x t
    'mov r7, c14', 'mul r3.xyz, r3, r7.x', 'mul r4.xyz, r4, r7.x',
    'mov oT1.x, r3.x', 'mov oT1.y, r4.x', 'mov oT1.z, r1.x', 'mov oT1.w, r2.x',
    'mov oT2.x, r3.y', 'mov oT2.y, r4.y', 'mov oT2.z, r1.y', 'mov oT2.w, r2.y',
    'mov oT3.x, r3.z', 'mov oT3.y, r4.z', 'mov oT3.z, r1.z', 'mov oT3.w, r2.z',
    'mov r5, c10',
    'mul r4.x, r0.z, c9.x', 'add r4.x, r4.x, r5.x', 'mul r4.x, r4.x, r5.y',
    'max r4.x, r4.x, r6.y', 'min r4.x, r4.x, r6.x',
    'mad r4.y, r4.x, r5.z, r5.w',
    'mul r4.z, r4.x, r4.x', 'mul r4.y, r4.y, r4.z', 'add r4.y, r6.x, -r4.y',
    'mul oD0, c11, r4.y',
]
VS_NORMAL = vs(VS_NORMAL_LINES)
TEXM3X3PAD, TEXM3X3VSPEC, BX2 = 0x49, 0x4D, 4 << 24
PS_NORMAL = ps(['tex t0'])[:-1] + [
    TEXM3X3PAD, postproc.dst('t1'), postproc.src('t0') | BX2,
    TEXM3X3PAD, postproc.dst('t2'), postproc.src('t0') | BX2,
    TEXM3X3VSPEC, postproc.dst('t3'), postproc.src('t0') | BX2,
    postproc.OP['mul'], postproc.dst('r0'), postproc.src('t3'), postproc.src('v0'),
    postproc.END]
VS_NORMAL_TEXT = 'vs_1_1\n' + ''.join(l + '\n' for l in VS_NORMAL_LINES)
PS_NORMAL_TEXT = ('ps_1_1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\n'
                  'texm3x3vspec t3, t0_bx2\nmul r0, t3, v0\n')


def normal_image(textures, pixel, vertex):
    """The ground pass over textures 0 .. textures - 3, then the shine pass
    over the normal texture (three stages) and the cube."""
    samplers = [(t, postproc.SAMPLER_BLOCK) for t in range(textures)]
    n, cube = textures - 2, textures - 1
    chunk, _ = matbuild.dx9s(
        samplers, [(pixel, []), (vertex, VS_CONSTS), (PS_NORMAL, []), (VS_NORMAL, NORMAL_CONSTS)],
        [dict(name='high', ps=0x0101, vs=0x0101,
              passes=[dict(render=postproc.RENDER_OPAQUE, samplers=list(range(textures - 2)),
                           ps=0, vs=1),
                      dict(render=RENDER_ADD, samplers=[n, n, n, cube], ps=2, vs=3)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def shiny_image(textures, pixel, vertex):
    """The ground pass over textures 0 .. textures - 2, then the shine pass
    over the last one (the cube)."""
    samplers = [(t, postproc.SAMPLER_BLOCK) for t in range(textures)]
    chunk, _ = matbuild.dx9s(
        samplers, [(pixel, []), (vertex, VS_CONSTS), (PS_SHINE, []), (VS_SHINE, SHINE_CONSTS)],
        [dict(name='high', ps=0x0101, vs=0x0101,
              passes=[dict(render=postproc.RENDER_OPAQUE, samplers=list(range(textures - 1)),
                           ps=0, vs=1),
                      dict(render=RENDER_ADD, samplers=[textures - 1], ps=2, vs=3)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def image(textures, pixel, vertex):
    samplers = [(t, postproc.SAMPLER_BLOCK) for t in range(textures)]
    chunk, _ = matbuild.dx9s(
        samplers, [(pixel, []), (vertex, VS_CONSTS)],
        [dict(name='high', ps=0x0101, vs=0x0101,
              passes=[dict(render=postproc.RENDER_OPAQUE, samplers=list(range(textures)),
                           ps=0, vs=1)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def _words(name, tokens, text):
    rows = ['    ' + ' '.join('0x%08Xu,' % t for t in tokens[i:i + 6])
            for i in range(0, len(tokens), 6)]
    lines = ['const uint32_t %s[] = {' % name] + rows + ['};']
    lines.append('const char %sText[] =' % name)
    lines += ['    "%s\\n"' % line for line in text.rstrip('\n').split('\n')]
    lines[-1] += ';'
    return '\n'.join(lines)


def main(path):
    out = ['// Written by tools/matbuild/matbuild.py terrain; do not edit.', '']
    out += [matbuild.as_cpp('kTrnMatLayered', image(4, PS_LAYERED, VS_LAYERED)), '']
    out += [matbuild.as_cpp('kTrnMatColor', image(2, PS_COLOR, VS_COLOR)), '']
    out += [matbuild.as_cpp('kTrnMatShinyLayered', shiny_image(5, PS_LAYERED, VS_LAYERED)), '']
    out += [matbuild.as_cpp('kTrnMatShinyColor', shiny_image(3, PS_COLOR, VS_COLOR)), '']
    out += [matbuild.as_cpp('kTrnMatNormalLayered', normal_image(6, PS_LAYERED, VS_LAYERED)), '']
    out += [matbuild.as_cpp('kTrnMatNormalColor', normal_image(4, PS_COLOR, VS_COLOR)), '']
    for name, tokens, text in [('kTrnVsNormal', VS_NORMAL, VS_NORMAL_TEXT),
                               ('kTrnPsNormal', PS_NORMAL, PS_NORMAL_TEXT),
                               ('kTrnVsShine', VS_SHINE, VS_SHINE_TEXT),
                               ('kTrnPsShine', PS_SHINE, PS_SHINE_TEXT),
                               ('kTrnVsLayered', VS_LAYERED, VS_LAYERED_TEXT),
                               ('kTrnVsColor', VS_COLOR, VS_COLOR_TEXT),
                               ('kTrnPsLayered', PS_LAYERED, PS_LAYERED_TEXT),
                               ('kTrnPsColor', PS_COLOR, PS_COLOR_TEXT)]:
        out += [_words(name, tokens, text), '']
    with open(path, 'w') as f:
        f.write('\n'.join(out))
