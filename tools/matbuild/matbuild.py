#!/usr/bin/env python3
"""Builder of material images ("HMAT", version 4) from fields.

An image is the magic 'HMAT', a u32 version and chunks {u32 tag, u32 body
size, body}, all little-endian. The builder writes the header chunk 'GRMT',
the layer chunk 'GRSN' (a layer count and five self-relative array offsets,
the arrays following in field order) and opaque chunks such as 'DX9S'.

Run as a script it writes the C++ fixture file of the material tests
(tests/Engine/graphics/GrMatFixtures.inc): the two stored images that the
material file format describes, built from their fields; with a second
argument it also writes the seeds of the HMAT fuzz target there (one control
byte, then the image).

  tools/matbuild/matbuild.py tests/Engine/graphics/GrMatFixtures.inc fuzz/seeds/HmatFuzz

With 'skimage' first it writes the skill picture's two materials:

  tools/matbuild/matbuild.py skimage src/Products/Zv/Sk/GmSkImagePrograms.inc

With 'dx9s' first it writes the precompiled-shader chunks of the chunk
reader's tests (their bytes and the positions of their records) and the
seeds of its fuzz target (two control bytes, then the chunk):

  tools/matbuild/matbuild.py dx9s tests/Engine/graphics/DxCommon/GrDx9sFixtures.inc fuzz/seeds/Dx9sFuzz

With 'postproc' first it writes the pass programs of screen post-processing
(one image per pass: technique "high", one pass, a vs_1_1 and a ps_1_1
shader assembled here from their instructions):

  tools/matbuild/matbuild.py postproc src/Engine/Map/PostProcPrograms.inc

With 'model' first it writes the model library's impostor program (one
texture, haze, colour times texture alpha) and its blend images of
blend-shader materials:

  tools/matbuild/matbuild.py model src/Engine/model/MdlImpProgram.inc src/Engine/model/MdlMatImages.inc

With 'terrain' first it writes the terrain's ground materials the same way:

  tools/matbuild/matbuild.py terrain src/Engine/Map/TrnTexPrograms.inc

With 'sky' first it writes the sky domes' programmable materials:

  tools/matbuild/matbuild.py sky src/Engine/Map/MapSkyPrograms.inc
"""

import os

import struct
import sys


def chunk(tag, body):
    assert len(tag) == 4
    return tag.encode('ascii') + struct.pack('<I', len(body)) + body


def grmt(tex_array_range, texture_count, tex_transform_range, sort_code, flags,
         texture_types, masks):
    assert len(masks) == 4
    body = struct.pack('<BBBBHH4I', tex_array_range, texture_count,
                       tex_transform_range, sort_code, flags, texture_types, *masks)
    return chunk('GRMT', body)


def grsn(ops, uv_sets, transforms, layer_flags, textures):
    n = len(ops)
    arrays = [ops, uv_sets, transforms, layer_flags, textures]
    assert all(len(a) == n for a in arrays)
    body = struct.pack('<I', n)
    # Field k sits at body offset 4 + 4k; its array at 24 + 4n k.
    offsets = [(24 + 4 * n * k) - (4 + 4 * k) for k in range(5)]
    body += struct.pack('<5I', *offsets)
    for a in arrays:
        body += b''.join(struct.pack('<I', v & 0xFFFFFFFF) for v in a)
    return chunk('GRSN', body)


def opaque(tag, size, seed=0):
    return chunk(tag, bytes((seed + 7 * i) & 0xFF for i in range(size)))


def hmat(*chunks, version=4, magic=b'HMAT'):
    return magic + struct.pack('<I', version) + b''.join(chunks)


def image_four_textures():
    """The 1538-byte image: 'GRMT' and a 'DX9S' chunk of 1490 bytes."""
    return hmat(grmt(0, 4, 3, 5, 1, 0, [0, 0, 15, 15]), opaque('DX9S', 1490, 1))


def image_two_layers():
    """The 500-byte image: 'GRMT', 'GRSN' of two layers, 'DX9S' of 380 bytes."""
    return hmat(grmt(2, 2, 0, 8, 0x1A0, 0, [3, 3, 3, 3]),
                grsn([6, 6], [0, 1], [-1, -1], [0xCA, 0xCA], [0, 1]),
                opaque('DX9S', 380, 2))


def as_cpp(name, data):
    lines = ['// %d bytes' % len(data), 'const uint8_t %s[] = {' % name]
    for i in range(0, len(data), 16):
        lines.append('    ' + ', '.join('0x%02X' % b for b in data[i:i + 16]) + ',')
    lines.append('};')
    return '\n'.join(lines)


def image_three_layers():
    """Three layers: a base layer, a bit-21 layer and a pass break."""
    return hmat(grmt(1, 1, 1, 1, 0, 0, [1, 1, 1, 1]),
                grsn([0, 3, 3], [0, 0, -4], [0, -1, 0], [0x9, 0x200009, 0x400000], [0, 1, 2]))


def write_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for name, control, image in (('four-textures', 0x13, image_four_textures()),
                                 ('two-layers', 0x30, image_two_layers()),
                                 ('layered', 0x21, image_three_layers())):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(bytes([control]) + image)


# ---- 'DX9S': precompiled shaders ----------------------------------------------
#
# Laid out as stored: header (0x20 bytes), sampler table, each sampler entry
# (0x0c) and its block, shader table, each shader entry (0x1c) and its tokens,
# constant words, name table and names, technique table, each technique
# (0x1c) and its name, pass table and passes, each pass (0x34) and its
# coordinate words, transform words, render-state block and sampler indices.
# Offsets are self-relative: a field at position A holding v points at A + v.


def _u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def _words(ws):
    return b''.join(_u32(w) for w in ws)


class Dx9s:
    """Writes a 'DX9S' chunk from fields; 'at' records where each record went."""

    def __init__(self):
        self.b = bytearray()
        self.at = {}

    def _put(self, data):
        pos = len(self.b)
        self.b += data
        return pos

    def _rel(self, field, target):
        struct.pack_into('<i', self.b, field, target - field)

    def _size(self, record):
        struct.pack_into('<I', self.b, record + 4, len(self.b) - record - 8)

    def build(self, samplers, shaders, techniques):
        """samplers: [(texture index, block words)];
        shaders: [(tokens, [(first register, register count, name)])];
        techniques: [dict(name, ps, vs, passes=[dict(render, samplers, ps, vs,
        coords, transforms, key, flags)])]."""
        self._put(b'DX9S' + bytes(4) + _u32(len(samplers)) + bytes(4) + _u32(len(shaders)) +
                  bytes(4) + _u32(len(techniques)) + bytes(4))
        self._table(0x0c, samplers, self._sampler, 'sampler')
        self._table(0x14, shaders, self._shader, 'shader')
        self._table(0x1c, techniques, self._technique, 'technique')
        self._size(0)
        return bytes(self.b)

    def _table(self, field, items, write, name):
        table = self._put(bytes(4 * len(items)))
        self._rel(field, table)
        self.at[name + '_table'] = table
        for k, item in enumerate(items):
            # An int shares the record of an earlier item.
            pos = self.at['%s%d' % (name, item)] if isinstance(item, int) else \
                write(item, '%s%d' % (name, k))
            self._rel(table + 4 * k, pos)
        return table

    def _sampler(self, s, key):
        texture, block = s
        e = self._put(_u32(texture) + _u32(len(block)) + bytes(4))
        self.at[key] = e
        if block:
            self._rel(e + 8, self._put(_words(block)))
        return e

    def _shader(self, s, key):
        tokens, consts = s
        e = self._put(b'SHAD' + bytes(4) + _u32(len(tokens)) + bytes(4) + _u32(len(consts)) +
                      bytes(8))
        self.at[key] = e
        self._rel(e + 0x0c, self._put(_words(tokens)))
        if consts:
            self._rel(e + 0x14, self._put(b''.join(_u32(r | n << 16) for r, n, _ in consts)))
            names = self._put(bytes(4 * len(consts)))
            self._rel(e + 0x18, names)
            for k, (_, _, name) in enumerate(consts):
                self._rel(names + 4 * k, self._put(name.encode('ascii') + b'\0'))
        self._size(e)
        return e

    def _technique(self, t, key):
        e = self._put(b'TECH' + bytes(8) + bytes(4) + _u32(len(t['passes'])) + bytes(4) +
                      struct.pack('<HH', t['ps'], t['vs']))
        self.at[key] = e
        self._rel(e + 8, self._put(t['name'].encode('ascii') + b'\0'))
        table = self._put(bytes(4 * len(t['passes'])))
        self._rel(e + 0x14, table)
        for k, p in enumerate(t['passes']):
            pos = self.at['%s_pass%d' % (key, p)] if isinstance(p, int) else \
                self._pass(p, '%s_pass%d' % (key, k))
            self._rel(table + 4 * k, pos)
        self._size(e)
        return e

    def _pass(self, p, key):
        coords, transforms = p.get('coords', []), p.get('transforms', [])
        render, samplers = p.get('render', []), p.get('samplers', [])
        assert len(coords) == len(transforms)
        e = self._put(b'PASS' + bytes(4) + _u32(len(render)) + bytes(4) + _u32(len(samplers)) +
                      bytes(4) + _u32(p['ps']) + _u32(p['vs']) + _u32(len(coords)) + bytes(8) +
                      _u32(p.get('key', 0)) + _u32(p.get('flags', 0)))
        self.at[key] = e
        if coords:
            self._rel(e + 0x24, self._put(_words(coords)))
            self._rel(e + 0x28, self._put(_words(transforms)))
        if render:
            self._rel(e + 0x0c, self._put(_words(render)))
        if samplers:
            self._rel(e + 0x14, self._put(_words(samplers)))
        self._size(e)
        return e


def dx9s(samplers, shaders, techniques):
    w = Dx9s()
    data = w.build(samplers, shaders, techniques)
    return data, w.at


def _technique(name, ps, vs=0x0101, passes=None):
    return dict(name=name, ps=ps, vs=vs, passes=passes or [dict(ps=0, vs=1)])


# Two samplers (texture 0 with minification and mip filters set, no texture
# with no block), a pixel shader 2.0 with one constant and a vertex shader
# 1.1, and techniques "high" (pixel shader 2.0: one pass using everything),
# "medium" (1.4: two passes) and "low" (1.1: seven stages, the generated
# vertex shader).
FULL_SAMPLERS = [(0, [(1 << 6) | (1 << 7), 3, 2]), (0xFFFFFFFF, [])]
FULL_SHADERS = [([0xFFFF0200, 0x0000FFFF], [(4, 2, 'grTint')]),
                ([0xFFFE0101, 0x0000FFFF], [])]
FULL_HIGH = dict(render=[(1 << 7) | (1 << 27), 1 << 2, 5, 6, 2], samplers=[0, 1], ps=0, vs=1,
                 coords=[0x100, 0xFFFFFFFF], transforms=[0x102, 0xFFFFFFFF], key=0x4,
                 flags=0x1 | 0x80)
FULL_MEDIUM = [dict(samplers=[1], ps=0, vs=1, flags=0x2), dict(ps=0, vs=1, key=0x8)]
FULL_LOW = dict(samplers=[0, 1, 0, 1, 0, 1, 0], ps=0, vs=2,
                coords=[0] * 7, transforms=[0xFFFFFFFF] * 7)


def dx9s_full(high=None, low=None):
    return dx9s(FULL_SAMPLERS, FULL_SHADERS,
                [_technique('high', 0x0200, passes=[high or FULL_HIGH]),
                 _technique('medium', 0x0104, passes=FULL_MEDIUM),
                 _technique('low', 0x0101, passes=[low or FULL_LOW])])


def dx9s_choice(techniques):
    """A chunk of one-pass techniques given as (name, pixel shader version[,
    vertex shader version])."""
    return dx9s([], [([0xFFFF0101, 0x0000FFFF], [])],
                [t if isinstance(t, int) else _technique(*t) for t in techniques])[0]


def dx9s_fixtures():
    full, at = dx9s_full()
    eight = dict(FULL_LOW, samplers=[0] * 8)
    eight_coords = dict(FULL_LOW, coords=[0] * 8, transforms=[0xFFFFFFFF] * 8)
    return full, at, [
        ('kDx9sFull', full),
        ('kDx9sEightStages', dx9s_full(low=eight)[0]),
        ('kDx9sEightCoords', dx9s_full(low=eight_coords)[0]),
        ('kDx9sHighMediumLow', dx9s_choice([('high', 0x0200), ('medium', 0x0104),
                                            ('low', 0x0101)])),
        ('kDx9sLowHigh', dx9s_choice([('low', 0x0101), ('high', 0x0101)])),
        ('kDx9sHighMedium', dx9s_choice([('high', 0x0101), ('medium', 0x0101)])),
        ('kDx9sOddName', dx9s_choice([('best', 0x0101), ('low', 0x0101)])),
        # Records shared through their offsets: two table entries for one
        # technique, and 40 entries for one technique of 40 entries for one pass.
        ('kDx9sSharedTwice', dx9s_choice([('low', 0x0101), 0])),
        ('kDx9sSharedMany', dx9s([], [([0xFFFF0101, 0x0000FFFF], [])],
                                 [_technique('low', 0x0101, passes=[dict(ps=0, vs=1)] +
                                             [0] * 39)] + [0] * 39)[0]),
        ('kDx9sVertexNeeds', dx9s_choice([('high', 0x0101, 0x0300), ('low', 0x0101)])),
    ]


def main_dx9s(path, seeds=None):
    full, at, chunks = dx9s_fixtures()
    text = ['// Written by tools/matbuild/matbuild.py dx9s; do not edit.', '']
    for name, data in chunks:
        text += [as_cpp(name, data), '']
    text.append('// Record positions of kDx9sFull.')
    for key in sorted(at):
        text.append('constexpr uint32_t kDx9sFullAt_%s = 0x%X;' % (key, at[key]))
    text.append('')
    with open(path, 'w') as f:
        f.write('\n'.join(text))
    if seeds:
        os.makedirs(seeds, exist_ok=True)
        for name, control, data in (('full-high', 0x03, full), ('full-medium', 0x12, full),
                                    ('full-low', 0x01, full), ('choice', 0x03, chunks[3][1])):
            with open(os.path.join(seeds, name), 'wb') as f:
                f.write(bytes([control & 3, control >> 4]) + data)


def main(path, seeds=None):
    a, b = image_four_textures(), image_two_layers()
    assert len(a) == 1538 and len(b) == 500
    text = ['// Written by tools/matbuild/matbuild.py; do not edit.', '',
            as_cpp('kMatImageFourTextures', a), '', as_cpp('kMatImageTwoLayers', b), '']
    with open(path, 'w') as f:
        f.write('\n'.join(text))
    if seeds:
        write_seeds(seeds)


if __name__ == '__main__':
    if len(sys.argv) > 1 and sys.argv[1] == 'postproc':
        import postproc
        postproc.main(sys.argv[2] if len(sys.argv) > 2 else 'PostProcPrograms.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'model':
        import mdlprog
        mdlprog.main(sys.argv[2] if len(sys.argv) > 2 else 'MdlImpProgram.inc',
                     sys.argv[3] if len(sys.argv) > 3 else 'MdlMatImages.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'terrain':
        import terrain
        terrain.main(sys.argv[2] if len(sys.argv) > 2 else 'TrnTexPrograms.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'zones':
        import zones
        zones.main(sys.argv[2] if len(sys.argv) > 2 else 'ZnClusterPrograms.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'water':
        import water
        water.main(sys.argv[2] if len(sys.argv) > 2 else 'MapWaterPrograms.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'sky':
        import sky
        sky.main(sys.argv[2] if len(sys.argv) > 2 else 'MapSkyPrograms.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'skimage':
        import skimage
        skimage.main(sys.argv[2] if len(sys.argv) > 2 else 'GmSkImagePrograms.inc')
        sys.exit(0)
    if len(sys.argv) > 1 and sys.argv[1] == 'dx9s':
        main_dx9s(sys.argv[2] if len(sys.argv) > 2 else 'GrDx9sFixtures.inc',
                  sys.argv[3] if len(sys.argv) > 3 else None)
        sys.exit(0)
    main(sys.argv[1] if len(sys.argv) > 1 else 'GrMatFixtures.inc',
         sys.argv[2] if len(sys.argv) > 2 else None)
