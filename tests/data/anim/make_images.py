#!/usr/bin/env python3
"""Writes the bone images of the armature fixtures: flat-colour PNGs whose sizes the tests check.
Run from any folder; the files land in hero/ beside this script."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rgb):
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height, 9)) +
            chunk(b"IEND", b""))


IMAGES = {
    "body.png": (20, 40, (200, 120, 40)),
    "arm.png": (10, 4, (240, 200, 160)),
    "hat.png": (8, 8, (40, 120, 220)),
    "disc.png": (16, 16, (160, 160, 170)),
}

if __name__ == "__main__":
    for name, (w, h, rgb) in IMAGES.items():
        with open(os.path.join(HERE, "hero", name), "wb") as f:
            f.write(png(w, h, rgb))
