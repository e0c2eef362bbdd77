#!/usr/bin/env python3
"""Builds the toolbar strip and the program icon from their text pixel grids.

toolbar.txt -> toolbar.png (eight 16 x 15 images side by side, 4 bits per pixel)
icon.txt    -> tessel-32.png, tessel-16.png (8 bits per pixel), the same
               pixels scaled up whole for the larger icon sizes desktops ask
               for (48 from the 16 x 16 image, 64, 128 and 256 from the
               32 x 32 one) and tessel.svg, the 32 x 32 image as squares

A grid file holds "colour <char> <r> <g> <b>" lines, then "image <name>"
blocks of equal-length rows; "." is transparent. Run from any folder; the
PNGs are written next to this script.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def read_grids(path):
    palette = {".": None}
    images = []
    with open(path, encoding="ascii") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("colour "):
                _, char, r, g, b = line.split()
                palette[char] = (int(r), int(g), int(b))
            elif line.startswith("image "):
                images.append((line.split()[1], []))
            elif images:
                for char in line:
                    if char not in palette:
                        sys.exit(f"{path}:{number}: unknown colour {char!r}")
                images[-1][1].append(line)
            else:
                sys.exit(f"{path}:{number}: pixels before any image")
    return palette, images


def check_size(path, name, rows, width, height):
    if len(rows) != height or any(len(row) != width for row in rows):
        sizes = sorted({len(row) for row in rows})
        sys.exit(f"{path}: image {name} is {sizes} x {len(rows)}, wants {width} x {height}")


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows, palette, bit_depth):
    """rows: lists of palette characters; index 0 is transparent."""
    chars = [c for c in palette if c != "."]
    index = {".": 0}
    index.update({c: i + 1 for i, c in enumerate(chars)})
    if len(index) > (1 << bit_depth):
        sys.exit(f"{path}: {len(index)} colours do not fit {bit_depth} bits")
    plte = b"\0\0\0" + b"".join(bytes(palette[c]) for c in chars)
    trns = b"\0"
    per_byte = 8 // bit_depth
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        values = [index[c] for c in row]
        for start in range(0, len(values), per_byte):
            byte = 0
            group = values[start:start + per_byte]
            for i, v in enumerate(group):
                byte |= v << (8 - bit_depth * (i + 1))
            raw.append(byte)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), bit_depth, 3, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", plte) +
            png_chunk(b"tRNS", trns) + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def scale(rows, factor):
    return [''.join(c * factor for c in row) for row in rows for _ in range(factor)]


def write_svg(path, rows, palette):
    """One square per opaque pixel, so the icon scales to any size crisply."""
    size = len(rows)
    rects = []
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            c = row[x]
            run = 1
            while x + run < len(row) and row[x + run] == c:
                run += 1
            if c != ".":
                r, g, b = palette[c]
                rects.append(f'<rect x="{x}" y="{y}" width="{run}" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x += run
    with open(path, "w", encoding="ascii") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
                f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">\n')
        f.write("\n".join(rects))
        f.write("\n</svg>\n")


def main():
    path = os.path.join(HERE, "toolbar.txt")
    palette, images = read_grids(path)
    if len(images) != 8:
        sys.exit(f"{path}: {len(images)} images, wants 8")
    for name, rows in images:
        check_size(path, name, rows, 16, 15)
    strip = ["".join(rows[y] for _, rows in images) for y in range(15)]
    write_png(os.path.join(HERE, "toolbar.png"), strip, palette, 4)

    path = os.path.join(HERE, "icon.txt")
    palette, images = read_grids(path)
    grids = {}
    for size in (32, 16):
        name, rows = next((image for image in images if image[0] == f"icon{size}"),
                          (None, None))
        if rows is None:
            sys.exit(f"{path}: no image icon{size}")
        check_size(path, name, rows, size, size)
        grids[size] = rows
        write_png(os.path.join(HERE, f"tessel-{size}.png"), rows, palette, 8)
    for size, source in ((48, 16), (64, 32), (128, 32), (256, 32)):
        write_png(os.path.join(HERE, f"tessel-{size}.png"),
                  scale(grids[source], size // source), palette, 8)
    write_svg(os.path.join(HERE, "tessel.svg"), grids[32], palette)


if __name__ == "__main__":
    main()
