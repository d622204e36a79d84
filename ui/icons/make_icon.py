#!/usr/bin/env python3
"""Draws the program's icon, a conical flask of blue solution, as a 32 x 32
PNG with a 16-entry palette (4 bits a pixel, entry 0 transparent).

Run it again after changing the drawing: python3 make_icon.py pelorin-chemical.png
Only the standard library is used, so it runs anywhere Python does.
"""
import struct
import sys
import zlib

SIZE = 32

# Entry 0 is the transparent background; the rest are the classic 16-colour
# display palette without olive, which the drawing does not need.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 transparent
    (0x00, 0x00, 0x00),  # 1 black
    (0x80, 0x00, 0x00),  # 2 maroon
    (0x00, 0x80, 0x00),  # 3 green
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
CLEAR, BLACK, NAVY, SILVER, GREY = 0, 1, 4, 7, 8
BLUE, AQUA, WHITE = 12, 14, 15

NECK_TOP, SHOULDER, BOTTOM, LIQUID_TOP = 4, 12, 29, 18


def half_width(y):
    """Half the flask's width on row y, in pixels from the centre line."""
    if y < NECK_TOP or y > BOTTOM:
        return 0.0
    if y == NECK_TOP:
        return 4.0  # the lip
    if y < SHOULDER:
        return 3.0  # the neck
    return 3.0 + (y - SHOULDER + 1) * 11.0 / (BOTTOM - SHOULDER + 1)


def inside(x, y):
    return abs(x + 0.5 - SIZE / 2) < half_width(y)


def draw():
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not inside(x, y):
                continue
            edge = any(not inside(x + dx, y + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                px[y][x] = BLACK
            elif y >= LIQUID_TOP:
                px[y][x] = AQUA if y == LIQUID_TOP else BLUE
            else:
                px[y][x] = SILVER if x > SIZE // 2 else WHITE
    # A shine down the left of the glass, and the liquid's darker floor.
    for y in range(SHOULDER + 2, BOTTOM - 1):
        x = px[y].index(BLACK) + 2
        if px[y][x] not in (BLACK, CLEAR):
            px[y][x] = WHITE if y < LIQUID_TOP else AQUA
    for x in range(SIZE):
        if px[BOTTOM - 1][x] == BLUE:
            px[BOTTOM - 1][x] = NAVY
    # Bubbles rising through the solution and out of the neck.
    for x, y in ((14, 22), (18, 25), (21, 21), (11, 26), (16, 15), (15, 9), (17, 6)):
        px[y][x] = WHITE
    # The open mouth of the neck, seen from a little above.
    for x in range(SIZE):
        if px[NECK_TOP][x] == BLACK and abs(x + 0.5 - SIZE / 2) < 3:
            px[NECK_TOP][x] = GREY
    return px


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for i in range(0, SIZE, 2):
            raw.append(row[i] << 4 | row[i + 1])
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)  # 4-bit palette
    plte = b"".join(bytes(c) for c in PALETTE)
    trns = bytes([0])  # entry 0 transparent, the rest opaque
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
            chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "pelorin-chemical.png"
    with open(out, "wb") as f:
        f.write(png(draw()))
