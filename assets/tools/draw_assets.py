#!/usr/bin/env python3
"""Draws lumsift's pictures from geometry alone (standard library only).

    python3 assets/tools/draw_assets.py [OUTPUT_DIR]    (default: assets/finder)

Writes bad_file.bmp (254 x 280, 16 colours), product.bmp (100 x 100, 24 bits),
lumsift.png (48 x 48), lumsift.ico (16, 32, 48 and 256 pixels), the desktop
icon theme's lumsift-16.png ... lumsift-256.png and lumsift.svg.
The output is the same on every run.
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- file writers

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, RED = 0, 1, 9


def bmp4(width, height, rows):
    """A 4-bit BMP of palette indices (rows top-down) with the 16 VGA colours."""
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, index in enumerate(row):
            line[x // 2] |= index << (0 if x % 2 else 4)
        pixels += line
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in VGA16)
    offset = 14 + 40 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(pixels), 3780, 3780, 16, 16)
    return header + info + table + bytes(pixels)


def bmp24(width, height, rows):
    """A 24-bit BMP of (r, g, b) rows, top-down."""
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (r, g, b, *_) in enumerate(row):
            line[3 * x:3 * x + 3] = bytes((b, g, r))
        pixels += line
    offset = 14 + 40
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + bytes(pixels)


def png(width, height, rows):
    """An RGBA PNG of (r, g, b, a) rows, top-down."""
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def ico_dib(width, height, rows):
    """A 32-bit icon image with alpha and an AND mask (set where alpha is 0)."""
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack('<IiiHHIIiiII', 40, width, 2 * height, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return info + bytes(pixels) + bytes(mask)


def ico(images):
    """An icon file of (size, image bytes) entries."""
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(data for _, data in images)


# ---------------------------------------------------------------- BAD FILE

def bowl(x, y, x0, y0, x1, y1):
    """Inside a box whose right end is a half ellipse (the bowl of B and D)."""
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    ry = (y1 - y0) / 2
    rx = min(ry, (x1 - x0))
    cx = x1 - rx
    if x <= cx:
        return True
    return ((x - cx) / rx) ** 2 + ((y - (y0 + ry)) / ry) ** 2 <= 1


def ring(x, y, x0, y0, x1, y1, t):
    return bowl(x, y, x0, y0, x1, y1) and not bowl(x, y, x0 + t, y0 + t, x1 - t, y1 - t)


# Block capitals: each a test inside(x, y) on a w x h box with stroke t.
def letter(ch, w, h, t):
    mid = h / 2

    def stem(x, y):
        return 0 <= x < t and 0 <= y < h

    def bar(y0, length):
        return lambda x, y: 0 <= x < length and y0 <= y < y0 + t

    if ch == 'B':
        return lambda x, y: (stem(x, y) or ring(x, y, 0, 0, w * 0.92, mid + t / 2, t) or
                             ring(x, y, 0, mid - t / 2, w, h, t))
    if ch == 'D':
        return lambda x, y: stem(x, y) or ring(x, y, 0, 0, w, h, t)
    if ch == 'A':
        apex = t * 0.3
        leg = t * 1.05
        bar_y = h * 0.68

        def left_edge(y):
            return (w / 2 - apex) * (1 - y / h)

        def a(x, y):
            if not (0 <= y < h):
                return False
            xl = left_edge(y)
            xr = w - xl
            if xl <= x < xl + leg or xr - leg <= x < xr:
                return True
            if xl <= x < xr and y < t * 0.5:
                return True
            return bar_y <= y < bar_y + t * 0.8 and xl <= x < xr
        return a
    if ch == 'F':
        return lambda x, y: stem(x, y) or bar(0, w)(x, y) or bar(mid - t / 2, w * 0.82)(x, y)
    if ch == 'I':
        return stem
    if ch == 'L':
        return lambda x, y: stem(x, y) or bar(h - t, w)(x, y)
    if ch == 'E':
        return lambda x, y: (stem(x, y) or bar(0, w)(x, y) or bar(mid - t / 2, w * 0.85)(x, y) or
                             bar(h - t, w)(x, y))
    raise ValueError(ch)


def draw_bad_file():
    width, height = 254, 280
    t, h, gap, shadow = 20, 104, 12, 4
    widths = {'B': 58, 'A': 74, 'D': 58, 'F': 50, 'I': 20, 'L': 48, 'E': 52}
    rows = [[BLACK] * width for _ in range(height)]
    for word, top in (('BAD', 24), ('FILE', 152)):
        total = sum(widths[c] for c in word) + gap * (len(word) - 1)
        left = (width - total) // 2
        for ch in word:
            inside = letter(ch, widths[ch], h, t)
            for colour, dx in ((MAROON, shadow), (RED, 0)):
                for y in range(h):
                    for x in range(widths[ch]):
                        if inside(x + 0.5, y + 0.5):
                            rows[top + y + dx][left + x + dx] = colour
            left += widths[ch] + gap
    return bmp4(width, height, rows)


# ---------------------------------------------------------------- product picture and icon

def mix(a, b, f):
    return tuple(a[i] + (b[i] - a[i]) * f for i in range(3))


class Card:
    """A photo print: white border, sky, sun and hill, turned by angle degrees."""

    def __init__(self, cx, cy, w, h, angle):
        self.cx, self.cy, self.w, self.h = cx, cy, w, h
        self.cos, self.sin = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def colour(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        u = dx * self.cos + dy * self.sin + self.w / 2
        v = -dx * self.sin + dy * self.cos + self.h / 2
        if not (0 <= u < self.w and 0 <= v < self.h):
            return None
        border = self.w * 0.08
        if u < border or v < border or u >= self.w - border or v >= self.h - border:
            return (250, 250, 246)
        pu, pv = (u - border) / (self.w - 2 * border), (v - border) / (self.h - 2 * border)
        if (pu - 0.5) ** 2 * 1.2 + (pv - 1.55) ** 2 < 0.82 ** 2:
            return mix((86, 170, 72), (40, 110, 44), pv)
        if (pu - 0.74) ** 2 + (pv - 0.3) ** 2 < 0.14 ** 2:
            return (255, 214, 64)
        return mix((92, 156, 232), (190, 222, 250), pv)


def scene(cards, background):
    lens_c, lens_r, rim = (0.60, 0.55), 0.25, 0.05
    handle_a, handle_b, handle_w = (0.79, 0.74), (0.93, 0.89), 0.055

    def flat(x, y):
        for card in cards:
            c = card.colour(x, y)
            if c is not None:
                return c + (255,)
        if background:
            return mix((236, 240, 248), (196, 208, 228), y) + (255,)
        return (0, 0, 0, 0)

    def at(x, y):
        # Handle: a capsule from the rim outwards.
        hx, hy = handle_b[0] - handle_a[0], handle_b[1] - handle_a[1]
        s = max(0.0, min(1.0, ((x - handle_a[0]) * hx + (y - handle_a[1]) * hy) / (hx * hx + hy * hy)))
        if math.hypot(x - handle_a[0] - s * hx, y - handle_a[1] - s * hy) < handle_w:
            return mix((70, 42, 24), (40, 22, 12), s) + (255,)
        d = math.hypot(x - lens_c[0], y - lens_c[1])
        if d < lens_r - rim:
            # The glass enlarges what lies under it, with a light sheen.
            m = 1.7
            c = flat(lens_c[0] + (x - lens_c[0]) / m, lens_c[1] + (y - lens_c[1]) / m)
            if c[3] == 0:
                c = (210, 230, 245, 255)
            glow = max(0.0, 1 - math.hypot(x - lens_c[0] + 0.09, y - lens_c[1] + 0.09) / 0.13) * 0.45
            return mix(mix(c, (225, 240, 255), 0.12), (255, 255, 255), glow) + (255,)
        if d < lens_r:
            return mix((120, 124, 134), (52, 56, 66), (y - lens_c[1] + lens_r) / (2 * lens_r)) + (255,)
        return flat(x, y)
    return at


def render(size, at, samples=4):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha < 0.5:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(alpha)),))
        rows.append(row)
    return rows


def product_scene():
    cards = [Card(0.50, 0.40, 0.66, 0.50, 12), Card(0.44, 0.44, 0.66, 0.50, -6), Card(0.40, 0.50, 0.66, 0.50, 4)]
    return scene(list(reversed(cards)), background=True)


def icon_scene():
    cards = [Card(0.50, 0.38, 0.74, 0.56, 10), Card(0.42, 0.47, 0.74, 0.56, -5)]
    return scene(list(reversed(cards)), background=False)


def icon_svg():
    """The icon as a drawing: two photo cards under a magnifying glass."""
    def card(cx, cy, w, h, angle):
        b = w * 0.08
        x, y = cx - w / 2, cy - h / 2
        return (f'<g transform="rotate({angle} {cx} {cy})">'
                f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#fafaf6"/>'
                f'<rect x="{x + b}" y="{y + b}" width="{w - 2 * b}" height="{h - 2 * b}" fill="url(#sky)"/>'
                f'<circle cx="{x + b + 0.74 * (w - 2 * b)}" cy="{y + b + 0.3 * (h - 2 * b)}" r="{0.14 * (h - 2 * b)}" fill="#ffd640"/>'
                f'<path d="M{x + b} {y + h - b} Q{cx} {y + b + 0.35 * (h - 2 * b)} {x + w - b} {y + h - b} Z" fill="#4a8e3a"/>'
                '</g>')
    cards = card(42, 47, 74, 56, -5) + card(50, 38, 74, 56, 10)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">\n'
            '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#5c9ce8"/><stop offset="1" stop-color="#bedefa"/></linearGradient>'
            '<radialGradient id="glass" cx="0.35" cy="0.35" r="0.7">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.7"/>'
            '<stop offset="1" stop-color="#e1f0ff" stop-opacity="0.25"/></radialGradient></defs>\n'
            f'{cards}\n'
            '<line x1="79" y1="74" x2="93" y2="89" stroke="#462a18" stroke-width="11" stroke-linecap="round"/>\n'
            '<circle cx="60" cy="55" r="22.5" fill="url(#glass)" stroke="#5a5e68" stroke-width="5"/>\n'
            '</svg>\n').encode()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'finder')
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

    write('bad_file.bmp', draw_bad_file())
    write('product.bmp', bmp24(100, 100, render(100, product_scene())))
    icons = {size: render(size, icon_scene()) for size in (16, 32, 48, 256)}
    write('lumsift.png', png(48, 48, icons[48]))
    write('lumsift.ico', ico([(16, ico_dib(16, 16, icons[16])), (32, ico_dib(32, 32, icons[32])),
                              (48, ico_dib(48, 48, icons[48])), (256, png(256, 256, icons[256]))]))
    for size in (16, 32, 48, 256):
        write(f'lumsift-{size}.png', png(size, size, icons[size]))
    write('lumsift.svg', icon_svg())


if __name__ == '__main__':
    main()
