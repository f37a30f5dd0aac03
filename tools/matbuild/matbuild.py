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
    main(sys.argv[1] if len(sys.argv) > 1 else 'GrMatFixtures.inc',
         sys.argv[2] if len(sys.argv) > 2 else None)
