#!/usr/bin/env python3
"""Writes the images of the widget fixtures: small flat-colour PNGs whose sizes the tests rely on.
Run from any folder; the files land under res/images/ beside this script."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (width, height, (r, g, b))
IMAGES = {
    "button.png": (120, 50, (60, 140, 220)),
    "button_down.png": (120, 50, (30, 90, 170)),
    "button_off.png": (120, 50, (128, 128, 128)),
    "panel.png": (40, 40, (240, 220, 180)),
    "bar.png": (200, 20, (90, 200, 90)),
    "box.png": (40, 40, (250, 250, 250)),
    "tick.png": (40, 40, (20, 160, 20)),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rgb):
    row = b"\x00" + bytes(rgb) * width
    raw = row * height
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    out = os.path.join(HERE, "res", "images")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, rgb) in IMAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, rgb))


if __name__ == "__main__":
    main()
