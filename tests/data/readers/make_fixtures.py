#!/usr/bin/env python3
"""Writes the reader fixtures of this folder: one small map in each layer encoding, a PNG and a
JPEG header. Run from any folder; the files land beside this script."""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 3 tiles of 32 x 24 pixels; some gids carry flip bits (H, V|D, rotation).
GROUND = [
    1, 2, 3, 4, 5,
    6, 0, 0x80000007, 8, 9,
    0x60000001, 10, 11, 12, 0x10000002,
]
PHY = [0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1]


def csv(gids, width):
    rows = [",".join(str(g) for g in gids[i:i + width]) for i in range(0, len(gids), width)]
    return ",\n".join(rows)


def packed(gids):
    return b"".join(struct.pack("<I", g) for g in gids)


def data_element(gids, encoding):
    if encoding == "csv":
        return '<data encoding="csv">\n' + csv(gids, 5) + "\n</data>"
    raw = packed(gids)
    compression = ""
    if encoding == "zlib":
        raw = zlib.compress(raw, 9)
        compression = ' compression="zlib"'
    elif encoding == "gzip":
        raw = gzip.compress(raw, 9, mtime=0)
        compression = ' compression="gzip"'
    text = base64.b64encode(raw).decode()
    return '<data encoding="base64"' + compression + ">\n   " + text + "\n  </data>"


def tmx(encoding):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="5" height="3" tilewidth="32" tileheight="24" infinite="0" nextobjectid="4">
 <properties>
  <property name="music" value="battle1"/>
 </properties>
 <tileset firstgid="13" name="deco" tilewidth="32" tileheight="24">
  <image source="deco.png" width="64" height="48"/>
 </tileset>
 <tileset firstgid="1" name="terrain" tilewidth="32" tileheight="24" spacing="2" margin="1" tilecount="12" columns="4">
  <image source="terrain.png" width="134" height="79"/>
 </tileset>
 <layer id="1" name="ground" width="5" height="3">
  {data_element(GROUND, encoding)}
 </layer>
 <layer id="2" name="phy" width="5" height="3" visible="0" opacity="0.5">
  <properties>
   <property name="collide" value="true"/>
  </properties>
  {data_element(PHY, "csv")}
 </layer>
 <objectgroup id="3" name="paths">
  <properties>
   <property name="kind" value="path"/>
  </properties>
  <object id="1" name="start" type="spawn" x="16" y="12" width="32" height="24">
   <properties>
    <property name="wave" type="int" value="3"/>
    <property name="note">two
lines</property>
   </properties>
  </object>
  <object id="2" name="road" x="0" y="48">
   <polyline points="0,0 64,-24 96.5,0"/>
  </object>
  <object id="3" name="zone" class="area" x="100" y="10">
   <polygon points="0,0 10,0 10,20"/>
  </object>
 </objectgroup>
</map>
"""


def png(width, height):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + b"\x40\x80\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def jpeg_header(width, height):
    app0 = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    sof0 = (b"\xff\xc0" + struct.pack(">HBHHB", 17, 8, height, width, 3) +
            b"\x01\x22\x00\x02\x11\x01\x03\x11\x01")
    return b"\xff\xd8" + app0 + sof0 + b"\xff\xda\x00\x02" + b"\xff\xd9"


def main():
    for encoding in ("csv", "base64", "zlib", "gzip"):
        with open(os.path.join(HERE, f"map_{encoding}.tmx"), "w", newline="\n") as f:
            f.write(tmx(encoding))
    with open(os.path.join(HERE, "tiny.png"), "wb") as f:
        f.write(png(3, 2))
    with open(os.path.join(HERE, "header.jpg"), "wb") as f:
        f.write(jpeg_header(40, 30))


if __name__ == "__main__":
    main()
