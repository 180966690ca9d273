#!/usr/bin/env python3
"""Checks what kxartgen wrote, with readers of its own (Python's zlib for the streams):

    kxartgen_check.py KXARTGEN SOURCES OUTDIR DMUNIT_CPP

SOURCES is data/cursors (shapes.txt and pointers/*.txt), OUTDIR the images/cursors folder the
build filled, DMUNIT_CPP the data module's source (the cursor names the programs load).
Then it feeds kxartgen broken descriptions and expects an error naming file and line.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

KXARTGEN, SOURCES, OUTDIR, DMUNIT = sys.argv[1:5]
POINTERS = os.path.join(SOURCES, "pointers")
NAMES = sorted(f[:-4] for f in os.listdir(POINTERS) if f.endswith(".txt"))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def tip_of(name):
    with open(os.path.join(POINTERS, name + ".txt")) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "tip":
                return float(words[1]), float(words[2])
    return 1.5, 1.5


def read_png(path):
    """Returns width, height and the unfiltered RGBA rows; fails on any broken checksum."""
    data = read_bytes(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack_from(">I", data, pos + 8 + length)[0]
        assert zlib.crc32(kind + body) == crc, "%s: bad CRC of %s" % (path, kind)
        chunks.append((kind, body))
        pos += 12 + length
    assert pos == len(data), "bytes after the last chunk"
    kinds = [k for k, _ in chunks]
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND" and b"IDAT" in kinds, kinds
    w, h, depth, colour, comp, filt, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, colour, comp, filt, interlace) == (8, 6, 0, 0, 0)
    # decompress() checks the stream's Adler-32 as well.
    raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    stride = w * 4
    assert len(raw) == h * (stride + 1), "the stream holds %d bytes, not %d" % (len(raw), h * (stride + 1))
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        assert kind <= 4, "unknown filter %d" % kind
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows


def read_cur(path):
    data = read_bytes(path)
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind) == (0, 2), "not a cursor file"
    images, spans = [], []
    for i in range(count):
        w, h, colours, res, hx, hy, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        assert colours == 0 and res == 0
        assert offset >= 6 + 16 * count and offset + size <= len(data), "an image outside the file"
        spans.append((offset, offset + size))
        hdr = struct.unpack_from("<IiiHHIIiiII", data, offset)
        assert hdr[:6] == (40, w, 2 * h, 1, 32, 0), "bitmap header %r" % (hdr[:6],)
        mask_stride = (w + 31) // 32 * 4
        assert size == 40 + w * h * 4 + mask_stride * h, "image size %d" % size
        pixels = data[offset + 40:offset + 40 + w * h * 4]
        mask = data[offset + 40 + w * h * 4:offset + size]
        # Rows are stored bottom-up: turn them to top-down BGRA and mask bits.
        bgra = [pixels[(h - 1 - y) * w * 4:(h - y) * w * 4] for y in range(h)]
        bits = [mask[(h - 1 - y) * mask_stride:(h - y) * mask_stride] for y in range(h)]
        images.append({"size": (w, h), "hotspot": (hx, hy), "bgra": bgra, "mask": bits})
    spans.sort()
    assert all(a[1] <= b[0] for a, b in zip(spans, spans[1:])), "images overlap"
    return images


class Outputs(unittest.TestCase):
    def test_the_styles_are_the_ones_the_programs_load(self):
        text = read_bytes(DMUNIT).decode("utf-8")
        table = text[text.index("CustomCursors[CustomCursorCount]"):]
        table = table[:table.index("};")]
        self.assertEqual(sorted(re.findall(r'\{"([^"]+)"\}', table)), NAMES)
        self.assertEqual(len(NAMES), 17)

    def test_pictures_decode_and_show_a_pointer_on_clear_ground(self):
        for name in NAMES:
            with self.subTest(name):
                w, h, rows = read_png(os.path.join(OUTDIR, "png", name + ".png"))
                self.assertEqual((w, h), (48, 48))
                alpha = [[r[x * 4 + 3] for x in range(w)] for r in rows]
                self.assertEqual(max(max(r) for r in alpha), 255, "nothing opaque")
                for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
                    self.assertEqual(alpha[y][x], 0, "corner %d,%d" % (x, y))
                # Centred: the drawn part's middle is near the picture's.
                xs = [x for y in range(h) for x in range(w) if alpha[y][x] > 128]
                ys = [y for y in range(h) for x in range(w) if alpha[y][x] > 128]
                self.assertLess(abs((min(xs) + max(xs)) / 2 - w / 2), 4)
                self.assertLess(abs((min(ys) + max(ys)) / 2 - h / 2), 4)

    def test_cursors_hold_both_sizes_with_the_tip_on_the_hotspot(self):
        for name in NAMES:
            with self.subTest(name):
                images = read_cur(os.path.join(OUTDIR, name + ".cur"))
                self.assertEqual([im["size"] for im in images], [(32, 32), (48, 48)])
                tx, ty = tip_of(name)
                for im in images:
                    n = im["size"][0]
                    hx, hy = im["hotspot"]
                    self.assertEqual((hx, hy), (math.floor(tx * n / 32), math.floor(ty * n / 32)), "size %d" % n)
                    # The pointer is drawn where its hotspot is.
                    self.assertGreater(im["bgra"][hy][hx * 4 + 3], 100, "size %d: nothing at the hotspot" % n)
                    for y in range(n):
                        for x in range(n):
                            clear = im["bgra"][y][x * 4 + 3] == 0
                            bit = im["mask"][y][x // 8] >> (7 - x % 8) & 1
                            self.assertEqual(bit, int(clear), "size %d: mask at %d,%d" % (n, x, y))


class BrokenDescriptions(unittest.TestCase):
    SHAPES = "shape tri\n  M 0 0 L 0 10 L 7 7 Z\nend\n"

    def run_tool(self, description, shapes=SHAPES):
        with tempfile.TemporaryDirectory() as tmp:
            shapes_file = os.path.join(tmp, "shapes.txt")
            source = os.path.join(tmp, "p.txt")
            with open(shapes_file, "w") as f:
                f.write(shapes)
            with open(source, "wb") as f:
                f.write(description.encode("latin-1"))
            out = os.path.join(tmp, "out")
            r = subprocess.run([KXARTGEN, shapes_file, out, source], capture_output=True, text=True, errors="replace")
            written = os.path.exists(os.path.join(out, "p.cur"))
            return r.returncode, r.stderr, written

    def test_a_good_description_is_drawn(self):
        code, err, written = self.run_tool("# a comment\nshape tri\nfill #80FF0000 # half-clear red\n")
        self.assertEqual((code, err, written), (0, "", True))

    def test_mistakes_name_their_line_and_write_nothing(self):
        cases = [
            ("shape tri\nfil #FFFFFF\n", 2, "unknown setting"),
            ("shape tri\nfill #GGGGGG\n", 2, "not a colour"),
            ("shape tri\nstroke #000000\n", 2, "expected: stroke"),
            ("shape tri\nscale 9\n", 2, "outside"),
            ("shape tri\nscale x\n", 2, "not a number"),
            ("shape square\n", 1, 'no shape "square"'),
            ("fill #FFFFFF\n", 1, 'no "shape" line'),
            ("", 0, 'no "shape" line'),
            ("\x00\xff\x01binary\n", 1, "unknown setting"),
            # Drawn so large that it leaves the cursor.
            ("shape tri\nscale 3.5\n", 2, "does not fit"),
            ("shape tri\ntip 30 30\n", 2, "does not fit"),
        ]
        for text, line, why in cases:
            with self.subTest(text=text):
                code, err, written = self.run_tool(text)
                self.assertEqual(code, 1, err)
                self.assertIn("p.txt:%d: " % line, err)
                self.assertIn(why, err)
                self.assertFalse(written)

    def test_broken_shapes_are_named(self):
        cases = [
            ("shape tri\n  M 0 0 L 0 10\nend\n", "at least three points"),
            ("shape tri\n  L 0 0 L 0 10 L 5 5\nend\n", "must start with M"),
            ("shape tri\n  M 0 0 L 0 10 L 5\nend\n", "lacks its numbers"),
            ("shape tri\n  M 0 0 X 1 1\nend\n", 'unknown path command "X"'),
            ("shape tri\n  M 0 0 L 0 10 L 7 7\n", 'lacks its "end"'),
            ("shape tri\nM 0 0 L 1 1 L 0 1\nend\nshape tri\nM 0 0 L 1 1 L 0 1\nend\n", "defined twice"),
            ("shape tri\nend\n", "an empty path"),
        ]
        for shapes, why in cases:
            with self.subTest(shapes=shapes):
                code, err, written = self.run_tool("shape tri\n", shapes)
                self.assertEqual(code, 1, err)
                self.assertIn("shapes.txt:", err)
                self.assertIn(why, err)
                self.assertFalse(written)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
