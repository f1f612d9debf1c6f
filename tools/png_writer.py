"""PNG files for the generators: 8-bit RGBA, no row filter, zlib level 9, so that a rerun writes
the same bytes. Python 3 standard library only.
"""
import os
import struct
import zlib


def png_bytes(width, height, rows):
    """A PNG file's bytes; `rows` runs top to bottom, each row r, g, b, a for every pixel (bytes
    or ints)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write_png(path, width, height, pixel):
    """Writes `path` (and its folders); pixel(x, y) gives (r, g, b, a) as bytes or four ints,
    y = 0 the top row."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(row)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rows))
