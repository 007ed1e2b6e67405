#!/usr/bin/env python3
"""Draws the add-on's menu icon, a stack of three layers, as small RGBA PNG files.

Run once when the icon changes; the PNG files are kept in resources/icons/:
    python3 tools/make_icons.py resources/icons
"""
import struct
import sys
import zlib
from pathlib import Path

# Top layer first; each layer is a flat diamond seen from above.
LAYER_COLOURS = [(0x2E, 0x7D, 0xD2), (0x4C, 0xAF, 0x50), (0xF5, 0xA6, 0x23)]
OUTLINE = (0x30, 0x30, 0x30)


def inside_diamond(x, y, cx, cy, half_width, half_height):
    return abs(x - cx) / half_width + abs(y - cy) / half_height <= 1.0


def pixel(x, y, size):
    """The colour of pixel (x, y): the topmost layer that covers it, outlined."""
    half_width = size * 0.46
    half_height = size * 0.20
    step = size * 0.20
    cx = (size - 1) / 2
    for index, colour in enumerate(LAYER_COLOURS):
        cy = size * 0.28 + index * step
        if inside_diamond(x, y, cx, cy, half_width, half_height):
            if not inside_diamond(x, y, cx, cy, half_width - 1.2, half_height - 1.0):
                return OUTLINE + (0xFF,)
            return colour + (0xFF,)
    return (0, 0, 0, 0)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(size):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/icons")
    target.mkdir(parents=True, exist_ok=True)
    for size in (16, 32):
        (target / f"Quillmere-{size}.png").write_bytes(png(size))


if __name__ == "__main__":
    main()
