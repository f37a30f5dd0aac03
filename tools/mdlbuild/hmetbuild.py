#!/usr/bin/env python3
"""Writer of model-effect (HMET) images from fields, little-endian.

hmet() lays out the 76-byte header (19 words), then the key array, the
effect entries (7 words: flags, stage count and five self-relative offsets
of the per-stage arrays: operation, texture kind, index, argument words A
and B), the binary material names, one table of binary entries (8 words:
material file, texture count, texture kinds, texture indexes, value count,
value name indexes, value kinds, value indexes) per key, the constant names
(8-bit), the texture entries, the colours (u32 0xAARRGGBB) and the constant
values (four f32). Path-form names are 16-bit strings behind offsets;
archive-form names are file ids. Words 11 and 17 count the constant names
and values. Each record's position is kept in `at`.

  tools/mdlbuild/hmetbuild.py inc <file.inc>      the C++ fixtures of the tests
  tools/mdlbuild/hmetbuild.py seeds <folder>      seeds of HmetFuzz and HmetEffectsFuzz
  tools/mdlbuild/hmetbuild.py world <file>        the local world's effect file
"""

import os
import struct
import sys


class Hmet:
    def __init__(self):
        self.d = bytearray(76)
        self.at = {}

    def put(self, at, fmt, *v):
        struct.pack_into(fmt, self.d, at, *v)

    def rel(self, field, target):
        self.put(field, '<i', target - field)

    def add(self, data):
        pos = len(self.d)
        self.d += data
        return pos

    def words(self, values):
        return self.add(b''.join(struct.pack('<I', v & 0xFFFFFFFF) for v in values))

    def name16(self, text):
        return self.add(text.encode('utf-16-le') + b'\0\0')

    def name8(self, text):
        return self.add(text.encode('ascii') + b'\0')

    def build(self, keys, effects, binary_names, binary_tables, const_names, textures, colors,
              const_values, ids):
        assert len(effects) == len(keys)
        assert not binary_names or len(binary_tables) == len(keys)
        self.put(0, '<4sI', b'HMET', 1)
        self.put(12, '<I', 1 if ids else 0)
        self.put(16, '<I', len(keys))
        self.rel(20, self.words(keys))
        table = self.words([0] * len(keys))
        self.rel(28, table)
        for k, e in enumerate(effects):
            rec = self.add(bytes(28))
            self.at['effect%d' % k] = rec
            self.rel(table + 4 * k, rec)
            stages = e.get('stages', [])
            self.put(rec, '<II', e.get('flags', 0), len(stages))
            for column, field in enumerate((8, 12, 16, 20, 24)):
                pos = self.words([s[column] for s in stages])
                self.at['effect%d_%d' % (k, field)] = pos
                self.rel(rec + field, pos)
        self.put(32, '<I', len(binary_names))
        names = self.words([0] * len(binary_names))
        self.rel(36, names)
        for i, n in enumerate(binary_names):
            if ids:
                self.put(names + 4 * i, '<I', n)
            else:
                self.rel(names + 4 * i, self.name16(n))
        tables = self.words([0] * len(binary_tables))
        self.rel(40, tables)
        for k, entries in enumerate(binary_tables):
            assert len(entries) == len(binary_names)
            t = self.add(bytes(32 * len(entries)))
            self.at['bintable%d' % k] = t
            self.rel(tables + 4 * k, t)
            for j, b in enumerate(entries):
                e = t + 32 * j
                f = b.get('file', 0 if ids else '')
                if ids:
                    self.put(e, '<I', f)
                else:
                    self.rel(e, self.name16(f))
                tex = b.get('textures', [])
                vals = b.get('values', [])
                self.put(e + 4, '<I', len(tex))
                self.rel(e + 8, self.words([t_[0] for t_ in tex]))
                self.rel(e + 12, self.words([t_[1] for t_ in tex]))
                self.put(e + 16, '<I', len(vals))
                for column, field in enumerate((20, 24, 28)):
                    self.rel(e + field, self.words([v[column] for v in vals]))
        self.put(44, '<I', len(const_names))
        cn = self.words([0] * len(const_names))
        self.rel(48, cn)
        for i, n in enumerate(const_names):
            self.rel(cn + 4 * i, self.name8(n))
        self.put(52, '<I', len(textures))
        tx = self.words([0] * len(textures))
        self.at['textures'] = tx
        self.rel(56, tx)
        for i, n in enumerate(textures):
            if ids:
                self.put(tx + 4 * i, '<I', n)
            else:
                self.rel(tx + 4 * i, self.name16(n))
        self.put(60, '<I', len(colors))
        self.rel(64, self.words(colors))
        self.put(68, '<I', len(const_values))
        self.rel(72, self.add(b''.join(struct.pack('<4f', *v) for v in const_values)))
        self.put(8, '<I', len(self.d) - 1)
        return bytes(self.d)


def hmet(keys=(), effects=(), binary_names=(), binary_tables=(), const_names=(), textures=(),
         colors=(), const_values=(), ids=False):
    """effects: per key dict(flags, stages=[(op, kind, index, a, b)]); binary_tables:
    per key, per binary name dict(file, textures=[(kind, index)],
    values=[(name index, kind, index)])."""
    w = Hmet()
    data = w.build(list(keys), list(effects), list(binary_names), list(binary_tables),
                   list(const_names), list(textures), list(colors), list(const_values), ids)
    return data, w.at


# File operation codes as the effect file stores them (the loader's table
# turns them into the engine's: 1 -> 3, 12 -> 6, 13 and above -> 0).
def full_image():
    """Path form: two keys (3 and 0x0A), stages of every texture kind, two
    binary names with entries for both keys, two constant names and values."""
    effects = [dict(flags=0, stages=[(1, 1, 1, 0x3, 0), (12, 0, 0, 0x5, -2 & 0xFFFFFFFF)]),
               dict(flags=3, stages=[(13, 2, 99, 0x10, 3)])]
    binary = [[dict(file='fx\\glow.hmat', textures=[(1, 0), (2, 0)],
                    values=[(1, 3, 1), (0, 4, 2)]),
               dict(file='')],
              [dict(file='fx\\tint.hmat', textures=[(2, 1)], values=[(0, 3, 0)]),
               dict(file='fx\\b.hmat')]]
    return hmet(keys=[3, 0x0A], effects=effects, binary_names=['a\\m.hmat', 'b\\n.hmat'],
                binary_tables=binary, const_names=['mdlGlowColor', 'mdlGlowAnim'],
                textures=['fx\\a.dds', 'fx\\bb.dds'], colors=[0xFF00FF00, 0x80112233],
                const_values=[(1.0, 0.5, 0.25, 0.0), (2.0, 3.0, 4.0, 5.0)])


def ids_image():
    """Archive form: texture and binary entries are file ids."""
    return hmet(keys=[2, 5], effects=[dict(stages=[(1, 1, 0, 0, 0)]), dict(flags=1)],
                binary_names=[0x3500, 0x3600],
                binary_tables=[[dict(file=0x3700, textures=[(1, 0)]), dict(file=0)],
                               [dict(file=0x3701), dict(file=0x3702, textures=[(2, 0)])]],
                textures=[0x12345678], ids=True)


def merge_image():
    """Effects for the material tests, archive form. Key 0x0A tints (flags 1)
    with one colour stage; key 0x0305 adds a texture stage with the texture
    transform (flags 2, argument C = the coordinate index); key 0x14 has 20
    stages without a texture. Every operation is file code 13 (engine 0),
    every A and B word 0 (0 in the engine too)."""
    effects = {
        0x0A: dict(flags=1, stages=[(13, 0, 0, 0, 0)]),
        0x0305: dict(flags=2, stages=[(13, 1, 0, 0, 0)]),
        0x14: dict(flags=0, stages=[(13, 2, 0, 0, 0)] * 20),
    }
    keys = sorted(effects)
    # One binary material of the test model, archive id 0x3500.
    binary = {
        0x0A: [dict(file=0x3700, textures=[(1, 0), (2, 0)], values=[(0, 3, 0), (0, 4, 1)])],
        0x0305: [dict(file=0)],
        0x14: [dict(file=0x3701)],
    }
    return hmet(keys=keys, effects=[effects[k] for k in keys], binary_names=[0x3500],
                binary_tables=[binary[k] for k in keys], const_names=['mdlGlowColor'],
                textures=[0x3800], colors=[0xFF2040C0], const_values=[(0.25, 0.5, 0.75, 1.0)],
                ids=True)


def world_image():
    """The local world's effect file (archive form, no textures of its own):
    mode 10 tints the parts with the instance's colour (a white stage
    modulated by the tint); mode 3 and mode 5 add a solid colour stage."""
    return hmet(keys=[3, 5, 10],
                effects=[dict(stages=[(2, 0, 0, 0, 0)]), dict(stages=[(2, 0, 1, 0, 0)]),
                         dict(flags=1)],
                colors=[0xFF4080FF, 0xFFFF8040])[0]


def as_cpp(name, data):
    lines = ['// %d bytes' % len(data), 'const uint8_t %s[] = {' % name]
    for i in range(0, len(data), 16):
        lines.append('    ' + ', '.join('0x%02X' % b for b in data[i:i + 16]) + ',')
    lines.append('};')
    return '\n'.join(lines)


def write_inc(path):
    text = ['// Written by tools/mdlbuild/hmetbuild.py; do not edit.', '']
    for name, (data, at) in (('kHmetFull', full_image()), ('kHmetIds', ids_image()),
                             ('kHmetMerge', merge_image()), ('kHmetWorld', (world_image(), {}))):
        text += [as_cpp(name, data), '']
        for key in sorted(at):
            text.append('constexpr uint32_t %sAt_%s = 0x%X;' % (name, key, at[key]))
        text.append('')
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, 'w') as f:
        f.write('\n'.join(text))


def write_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (data, _) in (('full', full_image()), ('archive', ids_image()),
                            ('merge', merge_image())):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('inc', 'seeds', 'world'):
        sys.exit(__doc__)
    if sys.argv[1] == 'inc':
        write_inc(sys.argv[2])
    elif sys.argv[1] == 'seeds':
        write_seeds(sys.argv[2])
    else:
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
        with open(sys.argv[2], 'wb') as f:
            f.write(world_image())
