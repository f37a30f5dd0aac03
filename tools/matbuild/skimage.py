"""The skill picture's two material images.

Both are 'HMAT' with a 'GRMT' header and a 'DX9S' chunk of one technique
"medium" whose one pass has the ps_1_1 pixel shader below and the engine's
generated vertex shader (lit diffuse colour). Texture 0 is the skill
picture on coordinate set 0, texture 1 the border sheet on set 1; c0 is the
model colour (grModelColor):
    plain: colour = lerp(t0.rgb t0.a, t1.rgb, t1.a);                alpha = c0.a
    grey:  p = t0.rgb t0.a; g = 0.25 p + 0.75 dot(p, luma);
           colour = lerp(g, t1.rgb, t1.a);                          alpha = c0.a
The grey image binds a third texture (the grey texture) that its program
does not sample. The pass blends by the alpha (source alpha over its
inverse).
"""

import matbuild
import mdlprog
from postproc import ps

PLAIN_PS = ps([
    'tex t0',
    'tex t1',
    'mul r0.rgb, t0, t0.a',
    'lrp r0.rgb, t1.a, t1, r0',
    '+mov r0.a, c0.a',
])
GREY_PS = ps([
    'def c1, 0.2125, 0.7154, 0.0721, 0',
    'def c2, 0.25, 0.25, 0.25, 0.25',
    'tex t0',
    'tex t1',
    'mul r0.rgb, t0, t0.a',
    'dp3 r1.rgb, r0, c1',
    'lrp r0.rgb, c2, r0, r1',
    'lrp r0.rgb, t1.a, t1, r0',
    '+mov r0.a, c0.a',
])
PS_CONSTS = [(0, 1, 'grModelColor')]
# Render states: source alpha (5) over its inverse (6), blending on.
RENDER_BLEND = [(1 << 19) | (1 << 20) | (1 << 27), 0, 5, 6, 1]
# Sampler: clamp u and v, linear filters.
CLAMP_LINEAR = mdlprog.SAMPLER_BLOCK


def image(textures, pixel):
    chunk, _ = matbuild.dx9s(
        [(t, CLAMP_LINEAR) for t in range(textures)], [(pixel, PS_CONSTS)],
        [dict(name='medium', ps=0x0101, vs=0x0101,
              passes=[dict(render=RENDER_BLEND, samplers=list(range(textures)), ps=0, vs=1,
                           coords=[0, 1, 0][:textures], transforms=[0xFFFFFFFF] * textures,
                           key=mdlprog.KEY_DIFFUSE)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def main(path):
    text = ['// Written by tools/matbuild/matbuild.py skimage; do not edit.', '']
    for name, data in [('kSkImageShaderPlain', image(2, PLAIN_PS)),
                       ('kSkImageShaderGrey', image(3, GREY_PS))]:
        text += [matbuild.as_cpp(name, data), '']
    with open(path, 'w') as f:
        f.write('\n'.join(text))
