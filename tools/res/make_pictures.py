#!/usr/bin/env python3
"""Draws the program's compiled-in pictures: the four arrow glyphs of the map buttons
(23 x 23, 24-bit BMP, one triangle each), the program's icon (128 x 128 PNG) and the icon in
the other sizes desktops use (res/icons/SIZExSIZE/brackwold.png, drawn from the same design with
each pixel averaged over 4 x 4 samples, so small sizes stay smooth).
Run from the repository root: tools/res/make_pictures.py  (writes into res/)."""
import os
import struct
import zlib

BACKGROUND = (228, 240, 254)   # the window's background colour
GLYPH = (40, 60, 110)          # dark slate blue triangles


def write_bmp24(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b); y = 0 is the top row. Rows are stored bottom-up, padded to 4 bytes."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


def write_png_rgba(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    p = (px, py)
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def arrow(direction):
    # Triangle corners in a 23 x 23 square (pixel centres at +0.5), pointing in the given direction.
    tip, base1, base2 = {
        "north": ((11.5, 5.0), (4.0, 17.0), (19.0, 17.0)),
        "south": ((11.5, 18.0), (4.0, 6.0), (19.0, 6.0)),
        "east": ((18.0, 11.5), (6.0, 4.0), (6.0, 19.0)),
        "west": ((5.0, 11.5), (17.0, 4.0), (17.0, 19.0)),
    }[direction]

    def pixel(x, y):
        return GLYPH if inside_triangle(x + 0.5, y + 0.5, tip, base1, base2) else BACKGROUND
    return pixel


def icon_pixel(x, y):
    size = 128
    # Rounded square of sky, two hills, a summit cairn.
    r = 22
    cx = min(max(x, r), size - 1 - r)
    cy = min(max(y, r), size - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    sky_top, sky_bottom = (120, 170, 230), (228, 240, 254)
    t = y / (size - 1)
    colour = tuple(int(sky_top[i] + (sky_bottom[i] - sky_top[i]) * t) for i in range(3))
    if inside_triangle(x + 0.5, y + 0.5, (84, 40), (30, 112), (128, 112)):
        colour = (70, 120, 70)
        if y < 58:
            colour = (245, 245, 245)
    if inside_triangle(x + 0.5, y + 0.5, (40, 62), (0, 112), (86, 112)):
        colour = (45, 95, 50)
    if y >= 112:
        colour = (60, 110, 60)
    if 80 <= x < 88 and 32 <= y < 40:
        colour = (200, 30, 30)
    return colour + (255,)


ICON_SIZES = (16, 22, 24, 32, 48, 64, 256)


def scaled_icon(size):
    """The 128-pixel design drawn at size x size, averaging 4 x 4 samples a pixel (alpha-weighted)."""
    samples = 4
    step = 128.0 / size / samples

    def pixel(x, y):
        total = [0, 0, 0, 0]
        for sy in range(samples):
            for sx in range(samples):
                # icon_pixel takes a pixel's top-left corner and samples its centre (+0.5).
                r, g, b, a = icon_pixel((x * samples + sx + 0.5) * step - 0.5,
                                        (y * samples + sy + 0.5) * step - 0.5)
                total[0] += r * a
                total[1] += g * a
                total[2] += b * a
                total[3] += a
        if total[3] == 0:
            return (0, 0, 0, 0)
        n = samples * samples
        return tuple(round(total[i] / total[3]) for i in range(3)) + (round(total[3] / n),)
    return pixel


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")
    for direction in ("north", "south", "east", "west"):
        write_bmp24(os.path.join(root, "arrow_%s.bmp" % direction), 23, 23, arrow(direction))
    write_png_rgba(os.path.join(root, "icon.png"), 128, 128, icon_pixel)
    for size in ICON_SIZES:
        folder = os.path.join(root, "icons", "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        write_png_rgba(os.path.join(folder, "brackwold.png"), size, size, scaled_icon(size))


if __name__ == "__main__":
    main()
