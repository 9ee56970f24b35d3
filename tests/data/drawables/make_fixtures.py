#!/usr/bin/env python3
"""Writes the small PNG images of the drawable-node fixtures: solid colours of known sizes.
Run from any folder; the files land beside this script."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

IMAGES = {
    "ui/panel.png": (30, 20, (200, 120, 40, 255)),
    "ui/icon.png": (8, 8, (40, 160, 220, 255)),
    # 2 x 2 tiles of 16 x 16 with a 1 px margin and 2 px spacing.
    "maps/tiles.png": (36, 36, (90, 170, 60, 255)),
    "particles/spark.png": (4, 4, (255, 230, 120, 255)),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rgba):
    row = b"\x00" + bytes(rgba) * width
    raw = row * height
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for name, (w, h, rgba) in IMAGES.items():
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(w, h, rgba))
