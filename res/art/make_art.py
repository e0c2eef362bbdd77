#!/usr/bin/env python3
"""Builds the editor's bitmaps from their text pixel grids.

elements.txt -> ../elements.bmp        (resource 131: 47 elements of 16 x 16,
                                        752 x 16, 4 bits per pixel)
tiles.txt    -> ../../examples/tilemap.bmp (the seven background tiles)

A grid file holds "colour <char> <r> <g> <b>" lines (elements.txt only: the
16-colour palette both bitmaps use), "image <name>" blocks of 16 rows of 16
characters and "glyph <name>" blocks of 9 rows of 5, where "#" is ink.
Run from any folder; the bitmaps land in the repository.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SIZE = 16
GLYPH_WIDTH, GLYPH_HEIGHT = 5, 9


def read_grids(path):
    """Returns (palette, images, glyphs): palette a list of (char, rgb),
    images and glyphs dicts of name -> list of row strings."""
    palette, images, glyphs = [], {}, {}
    block = None
    with open(path, encoding="ascii") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line or line.startswith("#") and block is None:
                block = None
                continue
            words = line.split()
            if words[0] == "colour" and len(words) == 5:
                palette.append((words[1], tuple(int(v) for v in words[2:])))
                block = None
            elif words[0] in ("image", "glyph") and len(words) == 2:
                block = []
                (images if words[0] == "image" else glyphs)[words[1]] = block
            elif block is not None:
                block.append(line)
            else:
                sys.exit(f"{path}:{number}: pixels outside an image")
    for kind, table, width, height in (("image", images, SIZE, SIZE),
                                       ("glyph", glyphs, GLYPH_WIDTH, GLYPH_HEIGHT)):
        for name, rows in table.items():
            if len(rows) != height or any(len(row) != width for row in rows):
                sys.exit(f"{path}: {kind} {name} is not {width} x {height}")
    return palette, images, glyphs


def blank(fill):
    return [[fill] * SIZE for _ in range(SIZE)]


def from_rows(rows):
    return [list(row) for row in rows]


def stamp(picture, glyph, left, top, ink):
    for y, row in enumerate(glyph):
        for x, char in enumerate(row):
            if char == "#":
                picture[top + y][left + x] = ink


def outline(picture, background, edge):
    """Rims every ink pixel with edge on its eight sides, over background."""
    inked = [[char != background for char in row] for row in picture]
    for y in range(SIZE):
        for x in range(SIZE):
            if inked[y][x]:
                continue
            near = any(inked[y + dy][x + dx]
                       for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                       if 0 <= y + dy < SIZE and 0 <= x + dx < SIZE)
            if near:
                picture[y][x] = edge


def number_picture(glyphs, text, ink, background, left):
    picture = blank(background)
    top = (SIZE - GLYPH_HEIGHT) // 2
    for i, char in enumerate(text):
        stamp(picture, glyphs[char], left + i * (GLYPH_WIDTH + 1), top, ink)
    return picture


def text_left(text):
    width = len(text) * (GLYPH_WIDTH + 1) - 1
    return (SIZE - width) // 2


def turned(rows, quarter_turns):
    """The grid turned clockwise by the given number of quarter turns."""
    grid = [list(row) for row in rows]
    for _ in range(quarter_turns):
        grid = [list(row) for row in zip(*grid[::-1])]
    return grid


def recoloured(picture, mapping):
    return [[mapping.get(char, char) for char in row] for row in picture]


def build_elements(images, glyphs):
    elements = [from_rows(images["empty"])]
    # 1 to 4: player starts P1 to P4 in yellow, red, green and blue.
    for player, ink in zip("1234", "YRGB"):
        text = "P" + player
        picture = number_picture(glyphs, text, ink, ".", text_left(text))
        outline(picture, ".", "#")
        elements.append(picture)
    # 5 to 14: the items; the four keys differ only in colour.
    for name in ("banana", "cyber", "crate", "marker", "decoy", "flag", "key"):
        elements.append(from_rows(images[name]))
    for ink in "RGB":
        elements.append(recoloured(elements[11], {"Y": ink}))
    elements.append(from_rows(images["blank"]))
    # 16 to 31: four robots, each facing up, right, down and left.
    for name in ("antbot", "bombbot", "mortarbot", "gunbot"):
        for facing in range(4):
            picture = from_rows(images[name])
            arrow = turned(images["arrow"], facing)
            for y in range(SIZE):
                for x in range(SIZE):
                    if arrow[y][x] == "#":
                        picture[y][x] = "Y"
            elements.append(picture)
    # 32 to 46: yellow numbers 1 to 15 on black.
    for value in range(1, 16):
        text = str(value)
        elements.append(number_picture(glyphs, text, "Y", "#", text_left(text)))
    assert len(elements) == 47
    return elements


def write_bmp(path, pictures, palette):
    """A bottom-up, uncompressed 4 bits per pixel Windows bitmap of the
    pictures side by side."""
    index = {char: i for i, (char, _) in enumerate(palette)}
    width, height = SIZE * len(pictures), SIZE
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for y in reversed(range(height)):
        row = [index[picture[y][x]] for picture in pictures for x in range(SIZE)]
        packed = bytes(row[i] << 4 | (row[i + 1] if i + 1 < width else 0)
                       for i in range(0, width, 2))
        pixels += packed + bytes(stride - len(packed))
    colours = b"".join(bytes([b, g, r, 0]) for _, (r, g, b) in palette)
    colours += bytes(4 * (16 - len(palette)))
    offset = 14 + 40 + 16 * 4
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels),
                       2835, 2835, 16, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(head + info + colours + pixels)


def main():
    palette, images, glyphs = read_grids(os.path.join(HERE, "elements.txt"))
    if len(palette) > 16:
        sys.exit("elements.txt: more than 16 colours")
    known = {char for char, _ in palette}
    _, tile_images, _ = read_grids(os.path.join(HERE, "tiles.txt"))
    for name, rows in list(images.items()) + list(tile_images.items()):
        unknown = set("".join(rows)) - known
        if unknown:
            sys.exit(f"{name}: colours {sorted(unknown)} are not in the palette")

    write_bmp(os.path.join(ROOT, "res", "elements.bmp"), build_elements(images, glyphs), palette)
    tiles = [from_rows(tile_images[name]) for name in
             ("floor", "floorline", "door", "wall", "walltop", "panel", "switch")]
    write_bmp(os.path.join(ROOT, "examples", "tilemap.bmp"), tiles, palette)


if __name__ == "__main__":
    sys.exit(main())
