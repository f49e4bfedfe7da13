#!/usr/bin/env python3
"""Draws the program's icons (calendar pages) and writes them as .ico files.

    make_icons.py --out DIR               all 34 icons into DIR
    make_icons.py --png DIR [NAME ...]    every image of the named icons (default: all)
                                          as PNG, enlarged, for people to look at
    make_icons.py --installer-art DIR     the setup program's welcome and finish picture,
                                          welcome.bmp

Standard library only, so the build needs nothing but Python 3.
"""
import argparse
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Pixel fonts. '#' is ink. Two digits side by side with a one-pixel gap must
# fit on the 16-pixel page, so the small font is 5 x 7 with two-pixel stems.

SMALL_FONT = {
    '0': ('.###.',
          '##.##',
          '##.##',
          '##.##',
          '##.##',
          '##.##',
          '.###.'),
    '1': ('..##.',
          '.###.',
          '..##.',
          '..##.',
          '..##.',
          '..##.',
          '.####'),
    '2': ('.###.',
          '##.##',
          '...##',
          '..##.',
          '.##..',
          '##...',
          '#####'),
    '3': ('####.',
          '...##',
          '...##',
          '.###.',
          '...##',
          '...##',
          '####.'),
    '4': ('...##',
          '..###',
          '.####',
          '##.##',
          '#####',
          '...##',
          '...##'),
    '5': ('#####',
          '##...',
          '####.',
          '...##',
          '...##',
          '##.##',
          '.###.'),
    '6': ('.###.',
          '##...',
          '####.',
          '##.##',
          '##.##',
          '##.##',
          '.###.'),
    '7': ('#####',
          '...##',
          '..##.',
          '..##.',
          '.##..',
          '.##..',
          '.##..'),
    '8': ('.###.',
          '##.##',
          '##.##',
          '.###.',
          '##.##',
          '##.##',
          '.###.'),
    '9': ('.###.',
          '##.##',
          '##.##',
          '.####',
          '...##',
          '...##',
          '.###.'),
    'Q': ('.###.',
          '##.##',
          '##.##',
          '##.##',
          '##.##',
          '.###.',
          '..###'),
}

LARGE_FONT = {
    '0': ('.#####.',
          '#######',
          '##...##',
          '##...##',
          '##...##',
          '##...##',
          '##...##',
          '##...##',
          '#######',
          '.#####.'),
    '1': ('...##..',
          '..###..',
          '.####..',
          '...##..',
          '...##..',
          '...##..',
          '...##..',
          '...##..',
          '.######',
          '.######'),
    '2': ('.#####.',
          '#######',
          '##...##',
          '....###',
          '...###.',
          '..###..',
          '.###...',
          '###....',
          '#######',
          '#######'),
    '3': ('######.',
          '#######',
          '.....##',
          '.....##',
          '..####.',
          '..#####',
          '.....##',
          '.....##',
          '#######',
          '######.'),
    '4': ('....##.',
          '...###.',
          '..####.',
          '.##.##.',
          '##..##.',
          '#######',
          '#######',
          '....##.',
          '....##.',
          '....##.'),
    '5': ('#######',
          '#######',
          '##.....',
          '######.',
          '#######',
          '.....##',
          '.....##',
          '##...##',
          '#######',
          '.#####.'),
    '6': ('.#####.',
          '######.',
          '##.....',
          '######.',
          '#######',
          '##...##',
          '##...##',
          '##...##',
          '#######',
          '.#####.'),
    '7': ('#######',
          '#######',
          '.....##',
          '....##.',
          '...##..',
          '...##..',
          '..##...',
          '..##...',
          '..##...',
          '..##...'),
    '8': ('.#####.',
          '#######',
          '##...##',
          '##...##',
          '.#####.',
          '#######',
          '##...##',
          '##...##',
          '#######',
          '.#####.'),
    '9': ('.#####.',
          '#######',
          '##...##',
          '##...##',
          '##...##',
          '#######',
          '.######',
          '.....##',
          '.######',
          '.#####.'),
    'Q': ('.#####.',
          '#######',
          '##...##',
          '##...##',
          '##...##',
          '##...##',
          '##.####',
          '##..###',
          '#######',
          '.###.##'),
}

# ---------------------------------------------------------------------------
# Colours. Pictures are drawn with roles; each colour depth maps a role to a
# colour. The role number is also the index in the 256-colour palette.

CLEAR, EDGE, HEADER, HOLE, PAGE, INK, FACE, LIGHT, SHADE = range(9)

ROLE_RGB = {
    CLEAR:  (0x00, 0x00, 0x00),
    EDGE:   (0x4A, 0x4A, 0x52),
    HEADER: (0xD6, 0x36, 0x2E),
    HOLE:   (0x3A, 0x12, 0x10),
    PAGE:   (0xFF, 0xFF, 0xFF),
    INK:    (0x1C, 0x1C, 0x24),
    FACE:   (0xC0, 0xC0, 0xC0),
    LIGHT:  (0xFF, 0xFF, 0xFF),
    SHADE:  (0x80, 0x80, 0x80),
}

# The Windows 16-colour palette, in the order 4-bit bitmaps use.
VGA_PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)

ROLE_VGA = {
    CLEAR: 0, EDGE: 0, HEADER: 9, HOLE: 0, PAGE: 15, INK: 0,
    FACE: 7, LIGHT: 15, SHADE: 8,
}

# ---------------------------------------------------------------------------
# Drawing. A picture is a list of rows (top row first) of roles.


def blank(size):
    return [[CLEAR] * size for _ in range(size)]


def fill(pic, left, top, width, height, role):
    for y in range(top, top + height):
        for x in range(left, left + width):
            pic[y][x] = role


def page_layout(size):
    """Geometry of the calendar sheet for one image size."""
    margin = 0 if size < 24 else size // 24
    side = size - 2 * margin
    header = (side + 2) // 4
    hole = max(2, side // 8)
    return {
        'left': margin, 'top': margin, 'side': side,
        'corner': 1 if side < 30 else side // 14,
        'header': header,
        'hole': hole,
        'hole_x': margin + side // 4 - hole // 2,
        'hole_y': margin + 1 + (header - hole) // 2,
        'text_top': margin + 1 + header,
        'text_height': side - 2 - header,
        'pad': max(1, size // 16),
    }


def page_mask(side, corner):
    """Which pixels of a side x side square the sheet covers (corners cut)."""
    def inside(x, y):
        dx = min(x, side - 1 - x)
        dy = min(y, side - 1 - y)
        return dx + dy >= corner
    return [[inside(x, y) for x in range(side)] for y in range(side)]


def draw_sheet(pic, lay):
    """White sheet with a dark edge, a coloured header band and two ring holes."""
    side, left, top = lay['side'], lay['left'], lay['top']
    covered = page_mask(side, lay['corner'])

    def on_sheet(x, y):
        return 0 <= x < side and 0 <= y < side and covered[y][x]

    for y in range(side):
        for x in range(side):
            if not on_sheet(x, y):
                continue
            at_edge = not all(on_sheet(x + dx, y + dy)
                              for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if at_edge:
                role = EDGE
            elif y <= lay['header']:  # row 0 is the edge
                role = HEADER
            else:
                role = PAGE
            pic[top + y][left + x] = role

    hole = lay['hole']
    fill(pic, lay['hole_x'], lay['hole_y'], hole, hole, HOLE)
    mirrored_x = 2 * left + side - lay['hole_x'] - hole
    fill(pic, mirrored_x, lay['hole_y'], hole, hole, HOLE)


def glyph_cell(font):
    """Width and height of a font's digit glyphs."""
    rows = font['0']
    return len(rows[0]), len(rows)


def text_extent(font, scale, chars):
    width, height = glyph_cell(font)
    return (chars * width + (chars - 1)) * scale, height * scale


# Biggest first; where the two come out about the same size, the large font
# wins: it has more detail than the small one scaled up.
FONT_CHOICES = ((LARGE_FONT, 3), (LARGE_FONT, 2), (SMALL_FONT, 2),
                (LARGE_FONT, 1), (SMALL_FONT, 1))


def pick_font(lay):
    """The biggest font and scale whose two-digit text fits the page."""
    room_w = lay['side'] - 2 - 2 * lay['pad']
    room_h = lay['text_height'] - 2 * lay['pad']
    for font, scale in FONT_CHOICES:
        width, height = text_extent(font, scale, 2)
        if width <= room_w and height <= room_h:
            return font, scale
    raise ValueError('no font fits a %d-pixel page' % lay['side'])


def text_origin(lay, font, scale, text):
    """Top-left pixel of the text, centred in the white part of the sheet."""
    width, height = text_extent(font, scale, len(text))
    inner_left = lay['left'] + 1
    inner_width = lay['side'] - 2
    x = inner_left + (inner_width - width) // 2
    y = lay['text_top'] + (lay['text_height'] - height) // 2
    return x, y


def draw_glyph(pic, rows, x0, y0, scale):
    for gy, line in enumerate(rows):
        for gx, mark in enumerate(line):
            if mark == '#':
                fill(pic, x0 + gx * scale, y0 + gy * scale, scale, scale, INK)


def draw_text(pic, lay, text):
    font, scale = pick_font(lay)
    x, y = text_origin(lay, font, scale, text)
    advance = (glyph_cell(font)[0] + 1) * scale
    for ch in text:
        draw_glyph(pic, font[ch], x, y, scale)
        x += advance


def calendar_page(size, text):
    pic = blank(size)
    lay = page_layout(size)
    draw_sheet(pic, lay)
    draw_text(pic, lay, text)
    return pic


def tray_face(size=32):
    """A taskbar corner with a day-31 page in it: the tray control's face."""
    pic = blank(size)
    bar_top = size // 2 - 4
    fill(pic, 0, bar_top, size, size - bar_top, FACE)
    fill(pic, 0, bar_top, size, 1, LIGHT)
    fill(pic, 0, bar_top + 1, 1, size - bar_top - 1, LIGHT)
    fill(pic, size - 1, bar_top + 1, 1, size - bar_top - 1, SHADE)
    fill(pic, 1, size - 1, size - 1, 1, SHADE)
    page_left, page_top = size - 16 - 3, size - 16 - 1
    for y, row in enumerate(calendar_page(16, '31')):
        for x, role in enumerate(row):
            if role != CLEAR:
                pic[page_top + y][page_left + x] = role
    return pic


# ---------------------------------------------------------------------------
# Encoding: ICO as documented for Win32 (ICONDIR, ICONDIRENTRY, then per image
# a BITMAPINFOHEADER with doubled height, palette, XOR bits bottom-up, AND mask),
# or, since Windows Vista, a whole PNG file in 32-bit RGBA instead of the bitmap;
# Windows derives the mask from its alpha channel.


def row_stride(width, bpp):
    return (width * bpp + 31) // 32 * 4


def pack_row(values, bpp):
    """Packs small integers (1, 4 or 8 bits each) into a padded row."""
    out = bytearray(row_stride(len(values), bpp))
    per_byte = 8 // bpp
    for i, v in enumerate(values):
        shift = 8 - bpp * (i % per_byte + 1)
        out[i // per_byte] |= v << shift
    return bytes(out)


def palette_for(bpp):
    if bpp == 4:
        return list(VGA_PALETTE)
    colours = [ROLE_RGB[r] for r in sorted(ROLE_RGB)]
    return colours + [(0, 0, 0)] * (256 - len(colours))


def colour_index(role, bpp):
    return ROLE_VGA[role] if bpp == 4 else role


def xor_row(row, bpp):
    if bpp == 32:
        out = bytearray()
        for role in row:
            r, g, b = ROLE_RGB[role]
            out += bytes((b, g, r, 0 if role == CLEAR else 255))
        return bytes(out)
    return pack_row([colour_index(role, bpp) for role in row], bpp)


def mask_row(row):
    return pack_row([1 if role == CLEAR else 0 for role in row], 1)


def dib_bytes(pic, bpp):
    """One icon image: header, palette, colour bits and mask."""
    size = len(pic)
    palette = palette_for(bpp) if bpp <= 8 else []
    xor = b''.join(xor_row(row, bpp) for row in reversed(pic))
    mask = b''.join(mask_row(row) for row in reversed(pic))
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0, len(palette), 0)
    colours = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + xor + mask


PNG = 'png'  # in place of a bit depth: a 32-bit image stored as PNG


def ico_bytes(images):
    """images: list of (picture, bits per pixel or PNG)."""
    blobs = [png_image(shown_rgba(pic, 32)) if bpp == PNG else dib_bytes(pic, bpp)
             for pic, bpp in images]
    offset = 6 + 16 * len(images)
    entries = b''
    for (pic, bpp), blob in zip(images, blobs):
        size = len(pic)
        colours = 16 if bpp == 4 else 0
        bits = 32 if bpp == PNG else bpp
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0,
                               1, bits, len(blob), offset)
        offset += len(blob)
    return struct.pack('<HHH', 0, 1, len(images)) + entries + b''.join(blobs)


# ---------------------------------------------------------------------------
# What to write.

# A tray icon at 100 % to 300 % display scaling, in full colour. The pages are a
# few flat colours, so PNG holds them in a tenth of a bitmap's bytes.
DAY_IMAGES = [(s, PNG) for s in (16, 20, 24, 32, 40, 48)]
APP_IMAGES = [(48, 8), (32, 8), (16, 8), (48, 4), (16, 4)]


def icon_plan():
    """name -> list of (picture, bpp) for every icon the program ships."""
    plan = {}
    for day in range(1, 32):
        plan['quorvex%d' % day] = [(calendar_page(s, str(day)), b) for s, b in DAY_IMAGES]
    plan['quorvex_app'] = [(calendar_page(s, 'Q'), b) for s, b in APP_IMAGES]
    plan['quorvex_tray31'] = [(calendar_page(s, '31'), b) for s, b in APP_IMAGES]
    plan['image1'] = [(tray_face(32), 4)]
    return plan


# ---------------------------------------------------------------------------
# The setup program's welcome and finish picture: the program's calendar page
# large, above a task bar whose notification area holds a day page, on a band
# shading from the pages' header colour down to their ring-hole colour.

WELCOME_SIZE = (164, 314)  # what the setup program's pages show at 100 % scaling


def blend(top, bottom, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))


def paste(canvas, pic, left, top):
    for y, row in enumerate(pic):
        for x, role in enumerate(row):
            if role != CLEAR:
                canvas[top + y][left + x] = ROLE_RGB[role]


def welcome_art():
    """Rows (top first) of (r, g, b)."""
    width, height = WELCOME_SIZE
    bar_top = height - 36
    top_colour = blend(ROLE_RGB[HEADER], ROLE_RGB[HOLE], 0.5)
    canvas = [[blend(top_colour, ROLE_RGB[HOLE], y / (bar_top - 1))] * width for y in range(bar_top)]
    canvas += [[ROLE_RGB[FACE]] * width for _ in range(height - bar_top)]
    canvas[bar_top] = [ROLE_RGB[LIGHT]] * width
    canvas = [list(row) for row in canvas]

    # The program's page, its letter drawn larger than an icon's type sizes go.
    side = 112
    lay = page_layout(side)
    sheet = blank(side)
    draw_sheet(sheet, lay)
    scale = 6
    glyph_w, glyph_h = glyph_cell(LARGE_FONT)
    draw_glyph(sheet, LARGE_FONT['Q'], (side - glyph_w * scale) // 2,
               lay['text_top'] + (lay['text_height'] - glyph_h * scale) // 2, scale)
    left, top = (width - side) // 2, 64
    for y, row in enumerate(sheet):  # its shadow, four pixels down and right
        for x, role in enumerate(row):
            if role != CLEAR:
                r, g, b = canvas[top + 4 + y][left + 4 + x]
                canvas[top + 4 + y][left + 4 + x] = (r // 2, g // 2, b // 2)
    paste(canvas, sheet, left, top)

    paste(canvas, calendar_page(24, '31'), width - 24 - 8, bar_top + 6)
    return canvas


def bmp_bytes(rows):
    """A 24-bit bottom-up Windows bitmap file of the rows."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    bits = b''.join(b''.join(bytes((b, g, r)) for r, g, b in row).ljust(stride, b'\0')
                    for row in reversed(rows))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return head + info + bits


# ---------------------------------------------------------------------------
# PNG: the day icons' images, and enlargements for looking at the pictures.


def shown_rgba(pic, bpp):
    """The colours an image shows at its depth, as RGBA rows."""
    lookup = VGA_PALETTE if bpp == 4 else None
    rows = []
    for row in pic:
        out = []
        for role in row:
            rgb = lookup[ROLE_VGA[role]] if lookup else ROLE_RGB[role]
            out.append(rgb + (0 if role == CLEAR else 255,))
        rows.append(out)
    return rows


def png_file(width, height, deflated):
    """8-bit RGBA PNG contents around already filtered and deflated rows."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    head = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head)
            + chunk(b'IDAT', deflated) + chunk(b'IEND', b''))


def png_bytes(rgba_rows, scale=1):
    """RGBA rows -> PNG file contents, enlarged by whole pixels."""
    raw = bytearray()
    for row in rgba_rows:
        line = b'\0' + b''.join(bytes(px) * scale for px in row)
        raw += line * scale
    return png_file(len(rgba_rows[0]) * scale, len(rgba_rows) * scale, zlib.compress(bytes(raw)))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_row(kind, row, above):
    """One row under a PNG filter (0 none, 1 sub, 2 up, 3 average, 4 Paeth), 4 bytes a pixel."""
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = above[i]
        c = above[i - 4] if i >= 4 else 0
        guess = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out.append((x - guess) & 0xFF)
    return bytes(out)


def png_image(rgba_rows):
    """The smallest PNG of the picture: each filter tried on all its rows, best compression."""
    rows = [bytes(b for px in row for b in px) for row in rgba_rows]
    aboves = [bytes(len(rows[0]))] + rows[:-1]
    candidates = []
    for kind in range(5):
        raw = b''.join(filtered_row(kind, row, above) for row, above in zip(rows, aboves))
        candidates.append(zlib.compress(raw, 9))
    return png_file(len(rgba_rows[0]), len(rgba_rows), min(candidates, key=len))


def write_file(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--out', help='directory for the .ico files')
    parser.add_argument('--png', help='directory for enlarged PNG renderings')
    parser.add_argument('--installer-art', help="directory for the setup program's picture")
    parser.add_argument('--scale', type=int, default=8, help='PNG enlargement (default 8)')
    parser.add_argument('names', nargs='*', help='icons to render as PNG (default: all)')
    args = parser.parse_args(argv)
    if not args.out and not args.png and not args.installer_art:
        parser.error('nothing to do: give --out, --png and/or --installer-art')

    plan = icon_plan()
    unknown = [n for n in args.names if n not in plan]
    if unknown:
        parser.error('unknown icon(s): ' + ', '.join(unknown))

    if args.out:
        os.makedirs(args.out, exist_ok=True)
        for name, images in plan.items():
            write_file(os.path.join(args.out, name + '.ico'), ico_bytes(images))
    if args.png:
        os.makedirs(args.png, exist_ok=True)
        for name in args.names or plan:
            for pic, bpp in plan[name]:
                bits = 32 if bpp == PNG else bpp
                path = os.path.join(args.png, '%s_%d_%dbpp.png' % (name, len(pic), bits))
                write_file(path, png_bytes(shown_rgba(pic, bpp), args.scale))
    if args.installer_art:
        os.makedirs(args.installer_art, exist_ok=True)
        write_file(os.path.join(args.installer_art, 'welcome.bmp'), bmp_bytes(welcome_art()))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
