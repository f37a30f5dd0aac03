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
    for name, tokens, text in [('kTrnVsLayered', VS_LAYERED, VS_LAYERED_TEXT),
                               ('kTrnVsColor', VS_COLOR, VS_COLOR_TEXT),
                               ('kTrnPsLayered', PS_LAYERED, PS_LAYERED_TEXT),
                               ('kTrnPsColor', PS_COLOR, PS_COLOR_TEXT)]:
        out += [_words(name, tokens, text), '']
    with open(path, 'w') as f:
        f.write('\n'.join(out))
