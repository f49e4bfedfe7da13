#!/usr/bin/env python3
"""Checks the generated .ico files as Windows will read them, and renders what
they contain to PNG for people to look at.

    test_icons.py ICON_DIR ARTIFACT_DIR
"""
import functools
import itertools
import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (fonts and the PNG writer)

ICON_DIR = ''
ARTIFACT_DIR = ''

# A tray's sizes from 100 % to 300 % display scaling, full colour, stored as PNG.
DAY_IMAGES = [(16, 32), (20, 32), (24, 32), (32, 32), (40, 32), (48, 32)]
APP_IMAGES = [(48, 8), (32, 8), (16, 8), (48, 4), (16, 4)]
DAY_ICONS_LIMIT = 300 * 1024  # all 31 files together

# The colours the pages are drawn in: edge, header, ring hole, paper, ink.
PAGE_COLOURS = {(0x4A, 0x4A, 0x52), (0xD6, 0x36, 0x2E), (0x3A, 0x12, 0x10),
                (0xFF, 0xFF, 0xFF), (0x1C, 0x1C, 0x24)}

DAY_ICONS = ['quorvex%d' % day for day in range(1, 32)]
EXPECTED = dict(
    [('quorvex%d' % day, (str(day), DAY_IMAGES)) for day in range(1, 32)]
    + [('quorvex_app', ('Q', APP_IMAGES)),
       ('quorvex_tray31', ('31', APP_IMAGES)),
       ('image1', (None, [(32, 4)]))])

WINDOWS_16_COLOURS = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


# ---------------------------------------------------------------------------
# A reader written from the ICO/DIB documentation, independent of the writer.

class IconImage:
    def __init__(self, entry, header, palette, pixels, mask):
        self.entry = entry        # dict of the ICONDIRENTRY fields
        self.header = header      # dict of the BITMAPINFOHEADER fields
        self.palette = palette    # list of (r, g, b), empty for 32 bits
        self.pixels = pixels      # rows top first: palette index or (r, g, b, a)
        self.mask = mask          # rows top first: 1 = transparent
        self.png = header.get('png', False)

    @property
    def size(self):
        return self.header['width']

    @property
    def bpp(self):
        return self.header['bpp']

    def rgba(self):
        """What Windows shows: colour where the mask is clear, nothing elsewhere."""
        rows = []
        for pix_row, mask_row in zip(self.pixels, self.mask):
            out = []
            for px, transparent in zip(pix_row, mask_row):
                if self.bpp == 32:
                    out.append(px)
                else:
                    out.append((0, 0, 0, 0) if transparent else self.palette[px] + (255,))
            rows.append(out)
        return rows


def stride(width, bpp):
    return (width * bpp + 31) // 32 * 4


def unpack_rows(data, width, height, bpp):
    """Bottom-up DIB rows -> rows top first of integers (bpp <= 8) or BGRA tuples."""
    step = stride(width, bpp)
    rows = []
    for r in range(height):
        line = data[r * step:(r + 1) * step]
        if bpp == 32:
            rows.append([(line[4 * i + 2], line[4 * i + 1], line[4 * i], line[4 * i + 3])
                         for i in range(width)])
        else:
            per_byte = 8 // bpp
            rows.append([(line[i // per_byte] >> (8 - bpp * (i % per_byte + 1)))
                         & ((1 << bpp) - 1) for i in range(width)])
    rows.reverse()
    return rows


def padding_bits_clear(data, width, height, bpp):
    step = stride(width, bpp)
    used_bits = width * bpp
    for r in range(height):
        line = data[r * step:(r + 1) * step]
        for bit in range(used_bits, step * 8):
            if line[bit // 8] & (0x80 >> (bit % 8)):
                return False
    return True


def read_icon(path):
    with open(path, 'rb') as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    assert (reserved, kind) == (0, 1), 'not an icon file'
    images = []
    for i in range(count):
        fields = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        entry = dict(zip(('width', 'height', 'colours', 'reserved', 'planes', 'bpp',
                          'bytes', 'offset'), fields))
        is_png = data[entry['offset']:entry['offset'] + 8] == PNG_SIGNATURE
        images.append((read_png if is_png else read_dib)(data, entry))
    return data, images


# A PNG file: the signature, chunks with CRCs, IHDR first and IEND last, the
# IDAT data one zlib stream of filtered rows. Windows takes 8-bit RGBA in icons.

PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def read_png(data, entry):
    at = entry['offset'] + 8
    end = entry['offset'] + entry['bytes']
    chunks = []
    while at < end:
        length, kind = struct.unpack_from('>I4s', data, at)
        body = data[at + 4:at + 8 + length]
        crc, = struct.unpack_from('>I', data, at + 8 + length)
        if zlib.crc32(body) != crc:
            raise ValueError('PNG chunk %r has a bad CRC' % kind)
        chunks.append((kind, body[4:]))
        at += 12 + length
    kinds = [kind for kind, _ in chunks]
    if kinds[0] != b'IHDR' or kinds[-1] != b'IEND' or b'IDAT' not in kinds:
        raise ValueError('PNG chunks out of order: %r' % kinds)
    fields = struct.unpack('>IIBBBBB', chunks[0][1])
    header = dict(zip(('width', 'height', 'depth', 'colour_type', 'compression', 'filter',
                       'interlace'), fields), png=True, bpp=32)
    if fields[2:] != (8, 6, 0, 0, 0):
        raise ValueError('not a plain 8-bit RGBA PNG: %r' % (fields,))
    width, height = header['width'], header['height']
    raw = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
    step = 1 + 4 * width
    if len(raw) != step * height:
        raise ValueError('PNG data holds %d bytes for %d rows of %d' % (len(raw), height, step))
    pixels, above = [], bytes(4 * width)
    for y in range(height):
        row = unfilter(raw[y * step], raw[y * step + 1:(y + 1) * step], above)
        pixels.append([tuple(row[4 * x:4 * x + 4]) for x in range(width)])
        above = row
    mask = [[1 if px[3] == 0 else 0 for px in row] for row in pixels]
    image = IconImage(entry, header, [], pixels, mask)
    image.end = at
    image.padding_clear = True
    return image


def unfilter(kind, line, above):
    row = bytearray(len(line))
    for i, x in enumerate(line):
        a = row[i - 4] if i >= 4 else 0
        b = above[i]
        c = above[i - 4] if i >= 4 else 0
        if kind == 0:
            guess = 0
        elif kind == 1:
            guess = a
        elif kind == 2:
            guess = b
        elif kind == 3:
            guess = (a + b) // 2
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            guess = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        else:
            raise ValueError('unknown PNG filter %d' % kind)
        row[i] = (x + guess) & 0xFF
    return bytes(row)


def read_dib(data, entry):
    at = entry['offset']
    fields = struct.unpack_from('<IiiHHIIiiII', data, at)
    header = dict(zip(('size', 'width', 'height', 'planes', 'bpp', 'compression',
                       'image_size', 'xppm', 'yppm', 'used', 'important'), fields))
    width, height, bpp = header['width'], header['height'] // 2, header['bpp']
    at += header['size']
    palette = []
    if bpp <= 8:
        for i in range(header['used'] or (1 << bpp)):
            b, g, r, _ = data[at + 4 * i:at + 4 * i + 4]
            palette.append((r, g, b))
        at += 4 * len(palette)
    xor_len = stride(width, bpp) * height
    mask_len = stride(width, 1) * height
    if at + xor_len + mask_len > len(data):
        raise ValueError('image of %d px %d bpp runs past the end of the file' % (width, bpp))
    xor, mask = data[at:at + xor_len], data[at + xor_len:at + xor_len + mask_len]
    image = IconImage(entry, header, palette, unpack_rows(xor, width, height, bpp),
                      unpack_rows(mask, width, height, 1))
    image.end = at + xor_len + mask_len
    image.padding_clear = (padding_bits_clear(xor, width, height, bpp)
                           and padding_bits_clear(mask, width, height, 1))
    return image


# ---------------------------------------------------------------------------
# Reading the number off a page.

def is_white(px):
    return px[3] == 255 and min(px[:3]) >= 0xF0


def is_ink(px):
    r, g, b, a = px
    return a == 255 and (r * 3 + g * 6 + b) / 10 < 0x50


def page_text(image):
    """The ink on the white part of the page, cropped to rows of '#'/'.', and
    whether paper surrounds it. Inside each row's run from the first to the last
    white pixel, anything that is neither ink nor paper is an error."""
    rgba = image.rgba()
    rows = [y for y, row in enumerate(rgba) if any(is_white(px) for px in row)]
    bitmap, surrounded = [], True
    for y in range(rows[0], rows[-1] + 1):
        whites = [x for x, px in enumerate(rgba[y]) if is_white(px)]
        line = ['.'] * image.size
        for x in range(whites[0], whites[-1] + 1):
            px = rgba[y][x]
            if is_ink(px):
                line[x] = '#'
                if y in (rows[0], rows[-1]) or x in (whites[0], whites[-1]):
                    surrounded = False
            elif not is_white(px):
                raise AssertionError('page has colour %r at (%d, %d) in %d px %d bpp'
                                     % (px, x, y, image.size, image.bpp))
        bitmap.append(''.join(line))
    return crop(bitmap), surrounded


def crop(bitmap):
    rows = [i for i, row in enumerate(bitmap) if '#' in row]
    cols = [i for i in range(len(bitmap[0])) if any(row[i] == '#' for row in bitmap)]
    if not rows:
        return []
    return [row[cols[0]:cols[-1] + 1] for row in bitmap[rows[0]:rows[-1] + 1]]


def set_in_type(font, text, scale):
    """The bitmap the font gives for text: glyphs one font pixel apart."""
    height = len(font['0'])
    rows = []
    for y in range(height):
        line = '.'.join(font[ch][y] for ch in text)
        rows += [''.join(c * scale for c in line)] * scale
    return crop(rows)


def readings(bitmap, text):
    """Which (font, scale) shows exactly `text` as this bitmap."""
    found = []
    for name, font in (('small', make_icons.SMALL_FONT), ('large', make_icons.LARGE_FONT)):
        for scale in (1, 2, 3, 4):
            if set_in_type(font, text, scale) == bitmap:
                found.append((name, scale))
    return found


# ---------------------------------------------------------------------------

@functools.lru_cache(maxsize=None)
def load(name):
    return read_icon(os.path.join(ICON_DIR, name + '.ico'))


class IconFiles(unittest.TestCase):
    def test_exactly_the_expected_files(self):
        names = sorted(f for f in os.listdir(ICON_DIR) if f.endswith('.ico'))
        self.assertEqual(names, sorted(n + '.ico' for n in EXPECTED))

    def test_directory_and_headers_agree(self):
        for name, (_, layout) in EXPECTED.items():
            data, images = load(name)
            with self.subTest(icon=name):
                self.assertEqual([(im.size, im.bpp) for im in images], layout)
                expected_offset = 6 + 16 * len(images)
                # Only the day icons, loaded from files, are PNG; the program embeds bitmaps.
                self.assertEqual([im.png for im in images], [name in DAY_ICONS] * len(images))
                for im in images:
                    e, h = im.entry, im.header
                    self.assertEqual((e['width'], e['height']), (im.size, im.size))
                    self.assertEqual(e['colours'], 16 if im.bpp == 4 else 0)
                    self.assertEqual((e['reserved'], e['planes'], e['bpp']), (0, 1, im.bpp))
                    self.assertEqual(e['offset'], expected_offset)
                    self.assertEqual(e['bytes'], im.end - e['offset'])
                    if im.png:
                        self.assertEqual(h['height'], im.size)
                    else:
                        self.assertEqual((h['size'], h['height'], h['planes'], h['compression']),
                                         (40, 2 * im.size, 1, 0))
                        self.assertIn(h['used'], (0, 1 << im.bpp) if im.bpp <= 8 else (0,))
                        self.assertTrue(im.padding_clear, 'row padding bits must be zero')
                    expected_offset = im.end
                self.assertEqual(expected_offset, len(data), 'file size')

    def test_sixteen_colour_images_use_the_windows_palette(self):
        for name, (_, layout) in EXPECTED.items():
            for im in load(name)[1]:
                if im.bpp == 4:
                    self.assertEqual(im.palette, WINDOWS_16_COLOURS, name)

    def test_masks_match_the_colour_bits(self):
        for name in EXPECTED:
            for im in load(name)[1]:
                with self.subTest(icon=name, size=im.size, bpp=im.bpp):
                    for pix_row, mask_row in zip(im.pixels, im.mask):
                        for px, transparent in zip(pix_row, mask_row):
                            if im.bpp == 32:
                                self.assertEqual(transparent == 1, px[3] == 0)
                            elif transparent:
                                # Black under a set mask bit leaves the background untouched.
                                self.assertEqual(im.palette[px], (0, 0, 0))

    def test_day_icons_are_small(self):
        total = sum(len(load(name)[0]) for name in DAY_ICONS)
        self.assertLess(total, DAY_ICONS_LIMIT)

    def test_day_pages_are_sharp(self):
        """Drawn pixel by pixel: every pixel opaque in a page colour, or fully clear."""
        for name in DAY_ICONS:
            for im in load(name)[1]:
                blurred = {px for row in im.pixels for px in row
                           if px[3] != 0 and (px[3] != 255 or px[:3] not in PAGE_COLOURS)}
                self.assertEqual(blurred, set(), '%s %d px' % (name, im.size))

    def test_every_depth_of_a_size_has_the_same_outline(self):
        for name in EXPECTED:
            by_size = {}
            for im in load(name)[1]:
                by_size.setdefault(im.size, []).append(im.mask)
            for size, masks in by_size.items():
                self.assertTrue(all(m == masks[0] for m in masks), '%s %d px' % (name, size))

    def test_pages_have_see_through_corners_and_a_solid_middle(self):
        for name in EXPECTED:
            for im in load(name)[1]:
                n = im.size - 1
                if name != 'image1':
                    self.assertEqual([im.mask[0][0], im.mask[0][n], im.mask[n][0], im.mask[n][n]],
                                     [1, 1, 1, 1], '%s %d px' % (name, im.size))
                self.assertEqual(im.mask[n * 3 // 4][n * 3 // 4], 0, name)


class DayNumbers(unittest.TestCase):
    def test_sixteen_pixel_images_show_the_day_in_the_small_font(self):
        for day in range(1, 32):
            for im in load('quorvex%d' % day)[1]:
                if im.size != 16:
                    continue
                with self.subTest(day=day, bpp=im.bpp):
                    bitmap, _ = page_text(im)
                    self.assertEqual(bitmap, set_in_type(make_icons.SMALL_FONT, str(day), 1),
                                     '\n' + '\n'.join(bitmap))

    def test_every_image_shows_its_text_whole(self):
        for name, (text, layout) in EXPECTED.items():
            if text is None:
                continue
            for im in load(name)[1]:
                with self.subTest(icon=name, size=im.size, bpp=im.bpp):
                    bitmap, surrounded = page_text(im)
                    self.assertTrue(readings(bitmap, text), '\n' + '\n'.join(bitmap))
                    self.assertTrue(surrounded, 'text touches the header or the edge')

    def test_one_digit_and_two_digit_days_use_the_same_type_size(self):
        for size, bpp in DAY_IMAGES:
            sizes = set()
            for day in (1, 7, 8, 11, 28, 31):
                im = next(i for i in load('quorvex%d' % day)[1]
                          if (i.size, i.bpp) == (size, bpp))
                sizes.add(tuple(readings(page_text(im)[0], str(day))))
            self.assertEqual(len(sizes), 1, '%d px %d bpp: %r' % (size, bpp, sizes))

    def test_small_digits_differ_in_at_least_three_pixels(self):
        font = make_icons.SMALL_FONT
        for a, b in itertools.combinations('0123456789', 2):
            differ = sum(p != q for ra, rb in zip(font[a], font[b]) for p, q in zip(ra, rb))
            self.assertGreaterEqual(differ, 3, '%s vs %s' % (a, b))


class InstallerArt(unittest.TestCase):
    """The setup program's welcome and finish picture, as its pages load it."""

    def draw(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(make_icons.main(['--installer-art', folder]), 0)
            self.assertEqual(os.listdir(folder), ['welcome.bmp'])
            with open(os.path.join(folder, 'welcome.bmp'), 'rb') as f:
                return f.read()

    def test_a_24_bit_bitmap_of_the_page_size_drawn_the_same_every_time(self):
        data = self.draw()
        self.assertEqual(data, self.draw())
        kind, file_size, _, _, bits_at = struct.unpack_from('<2sIHHI', data, 0)
        size, width, height, planes, bpp, compression = struct.unpack_from('<IiiHHI', data, 14)
        self.assertEqual((kind, file_size, bits_at), (b'BM', len(data), 54))
        self.assertEqual((size, width, height, planes, bpp, compression), (40, 164, 314, 1, 24, 0))
        self.assertEqual(len(data) - bits_at, 164 * 3 * 314)  # rows of 492 bytes need no padding

    def test_it_shows_the_programs_page(self):
        data = self.draw()
        stride = 164 * 3
        colours = {tuple(reversed(data[i:i + 3])) for i in range(54, len(data), 3)}
        self.assertLessEqual(PAGE_COLOURS, colours)
        rows = [[tuple(reversed(data[o + x * 3:o + x * 3 + 3])) for x in range(164)]
                for o in range(54 + stride * 313, 53, -stride)]
        make_icons.write_file(os.path.join(ARTIFACT_DIR, 'installer_welcome.png'),
                              make_icons.png_bytes([[px + (255,) for px in row] for row in rows], 2))


# ---------------------------------------------------------------------------
# Artifacts: every image as the file holds it, and one sheet per size and depth.

def sheet(images, columns=8, gap=3, background=(0xDD, 0xDD, 0xDD, 255)):
    size = len(images[0])
    rows = (len(images) + columns - 1) // columns
    width = columns * (size + gap) + gap
    out = [[background] * width for _ in range(rows * (size + gap) + gap)]
    for i, rgba in enumerate(images):
        left = gap + (i % columns) * (size + gap)
        top = gap + (i // columns) * (size + gap)
        for y, row in enumerate(rgba):
            for x, px in enumerate(row):
                if px[3]:
                    out[top + y][left + x] = px
    return out


def write_artifacts():
    os.makedirs(ARTIFACT_DIR, exist_ok=True)
    day_sheets = {}
    for name in EXPECTED:
        try:
            images = load(name)[1]
        except (OSError, ValueError, struct.error) as error:
            print('cannot render %s: %s' % (name, error), file=sys.stderr)
            continue
        for im in images:
            rgba = im.rgba()
            path = os.path.join(ARTIFACT_DIR, '%s_%d_%dbpp.png' % (name, im.size, im.bpp))
            make_icons.write_file(path, make_icons.png_bytes(rgba, 8))
            if name.startswith('quorvex') and name[7:].isdigit():
                day_sheets.setdefault((im.size, im.bpp), []).append(rgba)
    for (size, bpp), images in day_sheets.items():
        path = os.path.join(ARTIFACT_DIR, 'days_%d_%dbpp.png' % (size, bpp))
        make_icons.write_file(path, make_icons.png_bytes(sheet(images), max(2, 96 // size)))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ICON_DIR, ARTIFACT_DIR = sys.argv[1], sys.argv[2]
    write_artifacts()
    unittest.main(argv=sys.argv[:1], verbosity=2)
