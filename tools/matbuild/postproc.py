"""The pass programs of screen post-processing as material images.

Each image is 'HMAT' with a 'GRMT' header (one or two textures) and a
'DX9S' chunk of one technique "high" with one pass: a vs_1_1 vertex shader
that maps the mesh position p in [0, 1]^2 (0, 0 top left) to clip space
(2p.x - 1, 1 - 2p.y, 0, 1) and makes the texture coordinates, and a ps_1_1
pixel shader. The shaders are assembled here from their instructions (the
Direct3D shader model 1 token encoding). Every sampler reads bilinearly and
clamps at the border.
"""

import struct

import matbuild

# ---- Shader model 1 tokens -------------------------------------------------------

TEMP, INPUT, CONST, TEX, RASTOUT, ATTROUT, TEXOUT = 0, 1, 2, 3, 4, 5, 6
OP = dict(mov=0x01, add=0x02, mad=0x04, mul=0x05, rsq=0x07, dp3=0x08, dp4=0x09, min=0x0A,
          max=0x0B, sge=0x0D, lrp=0x12, dcl=0x1F, tex=0x42, expp=0x4E, defc=0x51)
NEG = 1   # source modifier -x
BIAS = 2  # source modifier x - 0.5
COMP = 6  # source modifier 1 - x
# Declaration usages: position, texture coordinate.
USAGE = dict(position=0, texcoord=5)
SAT = 1   # result modifier: clamp to [0, 1]
END = 0x0000FFFF
MASKS = dict(x=1, y=2, z=4, w=8, r=1, g=2, b=4, a=8)
COMPONENT = dict(x=0, y=1, z=2, w=3, r=0, g=1, b=2, a=3)
REG = dict(r=TEMP, v=INPUT, c=CONST, t=TEX, oT=TEXOUT, oD=ATTROUT)


def _reg(name):
    """'r0', 'c3', 'oT1', 'oD0', 'oPos', 'oFog' -> (type, number)."""
    if name == 'oPos':
        return RASTOUT, 0
    if name == 'oFog':
        return RASTOUT, 1
    for prefix in ('oT', 'oD', 'r', 'v', 'c', 't'):
        if name.startswith(prefix) and name[len(prefix):].isdigit():
            return REG[prefix], int(name[len(prefix):])
    raise ValueError(name)


def _type_bits(kind, number):
    return ((kind & 7) << 28) | ((kind & 0x18) << 8) | number


def dst(text, sat=False):
    """'r0', 'r0.rgb', 'oT0.xy'."""
    name, _, mask = text.partition('.')
    m = sum(MASKS[ch] for ch in mask) if mask else 0xF
    return 0x80000000 | _type_bits(*_reg(name)) | m << 16 | (SAT << 20 if sat else 0)


def src(text):
    """'t0', 'c1.x' (replicate), 'c0.zw' (then repeated), '1-r1', '-r2.x', 't1_bias.a'."""
    modifier = 0
    if text.startswith('1-'):
        modifier, text = COMP, text[2:]
    elif text.startswith('-'):
        modifier, text = NEG, text[1:]
    name, _, swizzle = text.partition('.')
    if name.endswith('_bias'):
        modifier, name = BIAS, name[:-5]
    swizzle = swizzle or 'xyzw'
    swizzle = (swizzle * 4)[:4] if len(swizzle) != 1 else swizzle * 4
    s = sum(COMPONENT[ch] << (2 * i) for i, ch in enumerate(swizzle))
    return 0x80000000 | _type_bits(*_reg(name)) | s << 16 | modifier << 24


def f32(v):
    return struct.unpack('<I', struct.pack('<f', v))[0]


def assemble(version, lines):
    """version 0xFFFE0101 (vs_1_1) or 0xFFFF0101 (ps_1_1); lines of
    'op dst, src...' with '+' before an instruction issued with the previous
    one and '_sat' after an op clamping its result."""
    tokens = [version]
    for line in lines:
        coissue = line.startswith('+')
        line = line.lstrip('+ ')
        op, _, rest = line.partition(' ')
        args = [a.strip() for a in rest.split(',')]
        sat = op.endswith('_sat')
        op = op[:-4] if sat else op
        x2 = op.endswith('_x2')
        op = op[:-3] if x2 else op
        if op == 'def':
            tokens += [OP['defc'], dst(args[0])] + [f32(float(a)) for a in args[1:]]
        elif op.startswith('dcl_'):
            usage = op[4:].rstrip('0123456789')
            index = int(op[4 + len(usage):] or 0)
            tokens += [OP['dcl'], 0x80000000 | index << 16 | USAGE[usage], dst(args[0])]
        elif op == 'tex':
            tokens += [OP['tex'], dst(args[0])]
        else:
            sources = [src(a) for a in args[1:]]
            # A vertex shader 1.1 instruction reads at most one constant register.
            consts = {t & 0x7FF for t in sources if (t >> 28 & 7) == CONST}
            assert version != 0xFFFE0101 or len(consts) <= 1, line
            # Result shift 1 (times 2) in bits 24-27 of the destination.
            tokens += [OP[op] | (0x40000000 if coissue else 0),
                       dst(args[0], sat) | (1 << 24 if x2 else 0)] + sources
    return tokens + [END]


def vs(lines):
    return assemble(0xFFFE0101, lines)


def ps(lines):
    return assemble(0xFFFF0101, lines)


# ---- The programs ----------------------------------------------------------------

LUMINANCE = 'def c%d, 0.2125, 0.7154, 0.0721, 0'

# The position and two constants every vertex program uses: c0 maps p to
# clip space, c1 holds the texel fractions 0.5 and 0.125 and (z, w) = (0, 1).
# Definitions come first (extra ones in 'defs'), then the declaration. An
# instruction reads one constant register at most, so c1 is copied to r10
# for the instructions that also read ScreenDimsInv (c2).
# With position False the program writes oPos.xy itself.
def vs_head(*defs, position=True):
    return ['def c0, 2, -2, -1, 1', 'def c1, 0.5, 0.125, 0, 1'] + list(defs) + \
        ['dcl_position v0'] + (['mad oPos.xy, v0, c0, c0.zw'] if position else []) + \
        ['mov oPos.zw, c1', 'mov r10, c1']


VS_HEAD = vs_head()

# One coordinate at the centre of the texel: p + 0.5 ScreenDimsInv (c2).
VS_SCENE = vs(VS_HEAD + ['mad oT0.xy, c2, r10.x, v0'])
# The scene at p + 0.5 ScreenDimsInv, the quarter-size glow at p + 0.125.
COMPOSITE_COORDS = ['mad oT0.xy, c2, r10.x, v0', 'mad oT1.xy, c2, r10.y, v0']
VS_COMPOSITE = vs(VS_HEAD + COMPOSITE_COORDS)
# Four coordinates at p + (1, 1), (3, 1), (1, 3), (3, 3) source texels.
VS_DOWNSAMPLE = vs(vs_head('def c3, 1, 3, 0, 0') + ['mov r9, c3', 'mad oT0.xy, c2, r9.x, v0',
                              'mad oT1.xy, c2, r9.yxzw, v0', 'mad oT2.xy, c2, r9, v0',
                              'mad oT3.xy, c2, r9.y, v0'])
BLUR_TAPS = 'def c3, -2.24766374, -0.444671959, 1.33924365, 3'
BLUR_WEIGHTS = (0.147913605, 0.487427473, 0.328026086, 0.036632847)


def vs_blur(axis):
    """Taps base + o texel scale along the axis, base = p + 0.5 texel; c2 =
    BlurParams (1/width, 1/height, 0, scale)."""
    other = 'y' if axis == 'x' else 'x'
    lines = vs_head(BLUR_TAPS) + ['mad r0.xy, c2, r10.x, v0', 'mul r1.x, c2.%s, c2.w' % axis]
    for i in range(4):
        lines += ['mad oT%d.%s, r1.x, c3.%s, r0.%s' % (i, axis, 'xyzw'[i], axis),
                  'mov oT%d.%s, r0' % (i, other)]
    return vs(lines)


# The zoom: uv = (p + 0.5 ScreenDimsInv) MotionBlur.y + MotionBlur.x (c3).
VS_ZOOM = vs(VS_HEAD + ['mad r0.xy, c2, r10.x, v0', 'mad oT0.xy, r0, c3.y, c3.x'])

# The distortion: the grid vertex p is drawn at p + offset e / 3 (c3 =
# DistortAFT (A, F, P, 0)); d = p - 0.5, u = d / |d|;
#   a = |d| F + P, b = sqrt2 (d.x + d.y) F + P, c = sqrt2 (d.y - d.x) F + P
#   offset = A (u.x sin a + sqrt2 (sin b - sin c), u.y sin a + sqrt2 (sin b + sin c))
#   e = min(10 min(p.x, 1 - p.x), 1) min(10 min(p.y, 1 - p.y), 1), 0 below 0.001.
# The sines: x / 2pi + 0.5 to its fraction (expp .y), back to [-pi, pi),
# then the odd series to the power 11 (error below 3e-4 there). The texture
# coordinates stay those of the undisplaced p.
SQRT2 = 1.41421356
DISTORT_DEFS = ['def c4, %r, 0.5, %r, %r' % (1 / (2 * 3.14159265), 2 * 3.14159265, -3.14159265),
                'def c5, %r, 10, 0.001, %r' % (SQRT2, 1 / 3),
                'def c6, %r, %r, %r, %r' % (-1 / 39916800, 1 / 362880, -1 / 5040, 1 / 120),
                'def c7, %r, 1, 0, 0' % (-1 / 6)]
VS_DISTORT = vs(vs_head(*DISTORT_DEFS, position=False) + COMPOSITE_COORDS + [
    'add r0.xy, v0, -c1.x',           # d
    'mov r0.z, c1.z',
    'dp3 r1.x, r0, r0',
    'rsq r1.y, r1.x',                 # 1 / |d|
    'mul r1.z, r1.x, r1.y',           # |d|
    'mad r2.x, r1.z, c3.y, c3.z',     # a
    'add r3.x, r0.x, r0.y',
    'add r3.y, r0.y, -r0.x',
    'mul r3.xy, r3, c5.x',
    'mad r2.yz, r3.xxy, c3.y, c3.z',  # b, c
    'mad r4.xyz, r2, c4.x, c4.y',
    'expp r6.y, r4.x',
    'expp r7.y, r4.y',
    'expp r8.y, r4.z',
    'mov r4.x, r6.y',
    'mov r4.y, r7.y',
    'mov r4.z, r8.y',
    'mad r4.xyz, r4, c4.z, c4.w',     # the arguments in [-pi, pi)
    'mul r5.xyz, r4, r4',
    'mad r6.xyz, r5, c6.x, c6.y',
    'mad r6.xyz, r6, r5, c6.z',
    'mad r6.xyz, r6, r5, c6.w',
    'mad r6.xyz, r6, r5, c7.x',
    'mad r6.xyz, r6, r5, c7.y',
    'mul r6.xyz, r6, r4',             # sin a, sin b, sin c
    'add r8.x, r6.y, -r6.z',
    'add r8.y, r6.y, r6.z',
    'mul r8.xy, r8, c5.x',
    'mul r7.xy, r0, r1.y',            # u
    'mad r9.xy, r7, r6.x, r8',
    'mul r9.xy, r9, c3.x',            # offset
    'add r11.xy, c1.w, -v0',
    'min r11.xy, v0, r11',
    'mul r11.xy, r11, c5.y',
    'min r11.xy, r11, c1.w',
    'mul r11.x, r11.x, r11.y',
    'sge r11.y, r11.x, c5.z',
    'mul r11.x, r11.x, r11.y',        # e
    'mul r9.xy, r9, r11.x',
    'mad r9.xy, r9, c5.w, v0',
    'mad oPos.xy, r9, c0, c0.zw',
])

PS_COPY = ps(['tex t0', 'mov r0, t0'])
# a = the mean of the four samples; out = a L(a).
PS_DOWNSAMPLE = ps(['def c0, 0.25, 0.25, 0.25, 0.25', LUMINANCE % 1, 'tex t0', 'tex t1',
                    'tex t2', 'tex t3', 'mul r0, t0, c0', 'mad r0, t1, c0, r0',
                    'mad r0, t2, c0, r0', 'mad r0, t3, c0, r0', 'dp3 r1, r0, c1',
                    'mul r0.rgb, r0, r1'])
PS_BLUR = ps(['def c%d, %r, %r, %r, %r' % ((i,) + (w,) * 4) for i, w in enumerate(BLUR_WEIGHTS)] +
             ['tex t0', 'tex t1', 'tex t2', 'tex t3', 'mul r0, t0, c0', 'mad r0, t1, c1, r0',
              'mad r0, t2, c2, r0', 'mad r0, t3, c3, r0'])
# c0 = BloomAmount B: out = scene + 2 B glow.
PS_PLAIN = ps(['tex t0', 'tex t1', 'mad r0, t1, c0, t0', 'mad r0, t1, c0, r0'])
# out = 1 - (1 - 2 B glow)(1 - scene) = g + (1 - g) scene, g = 2 B glow.
PS_SCREEN = ps(['tex t0', 'tex t1', 'mul r1, t1, c0', 'add r1, r1, r1', 'mad r0, 1-r1, t0, r1'])
# c1 = PostProcSaturation S: out = S' scene + (1 - S') L(scene) + 2 B glow.
PS_SATURATION = ps([LUMINANCE % 2, 'tex t0', 'tex t1', 'mov_sat r1, c1', 'dp3 r0, t0, c2',
                    'lrp r0.rgb, r1, t0, r0', 'mad r0.rgb, t1, c0, r0', 'mad r0.rgb, t1, c0, r0'])
# c2 = PostProcTintColor (r, g, b, w), c3 = PostProcTintColorComp (1 - r, ...):
# D = S scene + (1 - S) L; q = L^2; N = (1 - T) D + T; M = D T;
# K = q N + (1 - q) M; out = w K + (1 - w) D + 2 B glow.
PS_TINT = ps([LUMINANCE % 4, 'tex t0', 'tex t1', 'dp3 r0, t0, c4', 'lrp r1.rgb, c1, t0, r0',
              '+mul r1.a, r0.a, r0.a', 'mad r0.rgb, c3, r1, c2', 'mul t0.rgb, r1, c2',
              'lrp r0.rgb, r1.a, r0, t0', 'lrp r0.rgb, c2.a, r0, r1', 'mad r0.rgb, t1, c0, r0',
              'mad r0.rgb, t1, c0, r0'])
# c0 = MotionBlur: colour from the texture, alpha the weight.
PS_ZOOM = ps(['tex t0', 'mov r0.rgb, t0', '+mov r0.a, c0.a'])

# Sampler states: address u and v clamp (3), magnification and minification linear (2).
SAMPLER_BLOCK = [(1 << 1) | (1 << 2) | (1 << 5) | (1 << 6), 3, 3, 2, 2]
# Render states: alpha blending off; for the zoom on, source alpha over its inverse.
RENDER_OPAQUE = [1 << 27, 0, 0]
RENDER_BLEND = [(1 << 19) | (1 << 20) | (1 << 27), 0, 5, 6, 1]

SCREEN_DIMS = [(2, 1, 'ScreenDimsInv')]
COMPOSITE_CONSTS = [(0, 1, 'BloomAmount'), (1, 1, 'PostProcSaturation'),
                    (2, 1, 'PostProcTintColor'), (3, 1, 'PostProcTintColorComp')]


def image(textures, stages, pixel, pixel_consts, vertex, vertex_consts, render=RENDER_OPAQUE):
    """stages: the texture of each stage the pixel shader samples."""
    samplers = [(t, SAMPLER_BLOCK) for t in range(textures)]
    chunk, _ = matbuild.dx9s(
        samplers, [(pixel, pixel_consts), (vertex, vertex_consts)],
        [dict(name='high', ps=0x0101, vs=0x0101,
              passes=[dict(render=render, samplers=stages, ps=0, vs=1)])])
    mask = (1 << textures) - 1
    return matbuild.hmat(matbuild.grmt(0, textures, 0, 0, 0, 0, [mask] * 4), chunk)


def composite(pixel, consts):
    return image(2, [0, 1], pixel, consts, VS_COMPOSITE, SCREEN_DIMS)


def programs():
    """In the order of the passes' program numbers."""
    return [
        ('kPostProcPlain', composite(PS_PLAIN, COMPOSITE_CONSTS[:1])),
        ('kPostProcScreen', composite(PS_SCREEN, COMPOSITE_CONSTS[:1])),
        ('kPostProcSaturation', composite(PS_SATURATION, COMPOSITE_CONSTS[:2])),
        ('kPostProcTint', composite(PS_TINT, COMPOSITE_CONSTS)),
        ('kPostProcDistortion', image(2, [0, 1], PS_TINT, COMPOSITE_CONSTS, VS_DISTORT,
                                      SCREEN_DIMS + [(3, 1, 'DistortAFT')])),
        ('kPostProcBlurH', image(1, [0] * 4, PS_BLUR, [], vs_blur('x'),
                                 [(2, 1, 'BlurParams')])),
        ('kPostProcBlurV', image(1, [0] * 4, PS_BLUR, [], vs_blur('y'),
                                 [(2, 1, 'BlurParams')])),
        ('kPostProcCopy', image(1, [0], PS_COPY, [], VS_SCENE, SCREEN_DIMS)),
        ('kPostProcDownsample', image(1, [0] * 4, PS_DOWNSAMPLE, [], VS_DOWNSAMPLE,
                                      SCREEN_DIMS)),
        ('kPostProcZoom', image(1, [0], PS_ZOOM, [(0, 1, 'MotionBlur')], VS_ZOOM,
                                SCREEN_DIMS + [(3, 1, 'MotionBlur')], RENDER_BLEND)),
    ]


def main(path):
    text = ['// Written by tools/matbuild/matbuild.py postproc; do not edit.', '']
    for name, data in programs():
        text += [matbuild.as_cpp(name, data), '']
    with open(path, 'w') as f:
        f.write('\n'.join(text))
