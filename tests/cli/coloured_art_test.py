#!/usr/bin/env python3
"""tonquil-cli's text art for a terminal and for the web, as their readers get it.

The terminal's bytes without their escapes, and the text of the web page as an HTML parser reads
it, are the plain text art; the page opened in Debian's headless Chromium shows each cell as dark
as the PNG that --to png draws in the same font.

    coloured_art_test.py BUILD_DIR
"""

import html.parser
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = ""
EXAMPLE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                             "grayscale.txt")
FONT = "DejaVu Sans Mono"
# The escapes the terminal kind sends: a colour of the palette or of 24 bits, and the reset.
ESCAPE = re.compile(rb"\x1b\[(?:38;5;\d+|38;2;\d+;\d+;\d+|0)m")
RESET = b"\x1b[0m"


def plasma_ppm(width, height):
    """Smooth colours over the whole range with a sharp edge, as photographs have."""
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            def wave(v):
                return int(127.5 + 127.5 * math.sin(v))
            if x > width * 2 // 3 and y < height // 3:
                pixels += bytes((250, 250, 250))
            else:
                pixels += bytes((wave(x * 0.11), wave(y * 0.07 + x * 0.03), wave((x + y) * 0.05)))
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(pixels)


class PreText(html.parser.HTMLParser):
    """The text of the page's <pre> elements, character references decoded."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.inside = 0
        self.text = ""
        self.pres = 0

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.inside += 1
            self.pres += 1

    def handle_endtag(self, tag):
        if tag == "pre":
            self.inside -= 1

    def handle_data(self, data):
        if self.inside:
            self.text += data


def page_text(page):
    parser = PreText()
    parser.feed(page.decode("utf-8"))
    parser.close()
    if parser.pres != 1:
        raise AssertionError("%d <pre> elements" % parser.pres)
    # A line end right after <pre> is not part of its text.
    text = parser.text
    for newline in ("\r\n", "\n"):
        if text.startswith(newline):
            return text[len(newline):]
    return text


def gray_rows(png, work):
    """The PNG's pixels as rows of gray levels, 0 to 255, from ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True,
                          check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", png, "-alpha", "remove", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True, cwd=work).stdout
    assert len(raw) == 3 * width * height, (png, len(raw))
    return [[(raw[3 * (y * width + x)] + raw[3 * (y * width + x) + 1] +
              raw[3 * (y * width + x) + 2]) / 3 for x in range(width)] for y in range(height)]


def cell_darkness(rows, columns, lines, cell_width, cell_height):
    """Each cell's mean darkness, 0 (white) to 1 (black), line by line."""
    cells = []
    for line in range(lines):
        for column in range(columns):
            total = 0
            for y in range(line * cell_height, (line + 1) * cell_height):
                row = rows[y]
                for x in range(column * cell_width, (column + 1) * cell_width):
                    total += 255 - row[x]
            cells.append(total / (255 * cell_width * cell_height))
    return cells


class ColouredArt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tonquil-coloured-")
        with open(os.path.join(cls.work, "photo.ppm"), "wb") as picture:
            picture.write(plasma_ppm(83, 51))
        shutil.copy(EXAMPLE_TABLE, os.path.join(cls.work, "grayscale.txt"))
        # Codes that HTML reads as markup, a character of two bytes, quotes.
        with open(os.path.join(cls.work, "markup.txt"), "wb") as table:
            table.write(b"<<\n&&\n>>\n\xc3\xa9\n\"'\n<>\n  \n")
        cls.run_cli(["table", "make", "--font", FONT, "--levels", "10", "--output", "dejavu.txt"])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def run_cli(cls, arguments, colorterm=None):
        environment = {k: v for k, v in os.environ.items() if k != "COLORTERM"}
        if colorterm is not None:
            environment["COLORTERM"] = colorterm
        done = subprocess.run([PROGRAM] + arguments, cwd=cls.work, env=environment,
                              capture_output=True, stdin=subprocess.DEVNULL)
        if done.returncode != 0 or done.stderr:
            raise AssertionError("%s: exit %d, %r" % (arguments, done.returncode, done.stderr))
        return done.stdout

    CONVERSIONS = [
        [],
        ["--width", "23"],
        ["--height", "130"],
        ["--dither"],
        ["--dither", "ordered", "--width", "40"],
        ["--line-end", "lf"],
        ["--invert", "--gamma", "2", "--contrast", "1.5"],
        ["--table", "markup.txt"],
        ["--table", "markup.txt", "--dither", "--line-end", "lf"],
        ["--table", "dejavu.txt", "--width", "60"],
    ]

    def test_the_terminal_text_without_escapes_is_the_text(self):
        for options in self.CONVERSIONS:
            text = self.run_cli(options + ["photo.ppm"])
            end = b"\n" if "lf" in options else b"\r\n"
            for colorterm in (None, "truecolor", "24bit", "yes"):
                with self.subTest(options=options, colorterm=colorterm):
                    ansi = self.run_cli(options + ["--to", "ansi", "photo.ppm"], colorterm)
                    true_colour = colorterm in ("truecolor", "24bit")
                    palette = re.findall(rb"\x1b\[38;5;", ansi)
                    full = re.findall(rb"\x1b\[38;2;", ansi)
                    self.assertTrue(full if true_colour else palette)
                    self.assertFalse(palette if true_colour else full)
                    # Every line ends with the reset, and the reset is all the text lacks.
                    lines = ansi.split(end)
                    self.assertEqual(lines[-1], b"")
                    self.assertTrue(all(line.endswith(RESET) for line in lines[:-1]))
                    stripped = ESCAPE.sub(b"", ansi)
                    self.assertEqual(stripped, text)

    def test_the_pages_text_is_the_text(self):
        for options in self.CONVERSIONS:
            text = self.run_cli(options + ["photo.ppm"]).decode("utf-8")
            for look in ([], ["--color"], ["--font", FONT, "--font-size", "11"]):
                with self.subTest(options=options, look=look):
                    page = self.run_cli(options + ["--to", "html"] + look + ["photo.ppm"])
                    self.assertTrue(page.startswith(b"<!DOCTYPE html>"), page[:100])
                    self.assertIn(b'<meta charset="utf-8">', page)
                    self.assertEqual(page_text(page).replace("\r\n", "\n"),
                                     text.replace("\r\n", "\n"))
                    self.assertEqual(b"<span" in page, "--color" in look)

    def screenshot(self, page, width, height):
        shot = os.path.join(self.work, "shot.png")
        if os.path.exists(shot):
            os.remove(shot)
        done = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--force-device-scale-factor=1", "--user-data-dir=" +
             os.path.join(self.work, "profile"), "--window-size=%d,%d" % (width, height),
             "--screenshot=" + shot, "file://" + os.path.join(self.work, page)],
            capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
        self.assertTrue(os.path.exists(shot), done.stderr)
        return shot

    def test_a_browser_shows_each_cell_as_the_png_draws_it(self):
        for size in ("16", "11"):
            with self.subTest(font_size=size):
                options = ["--table", "dejavu.txt", "--width", "40", "--font", FONT,
                           "--font-size", size, "photo.ppm"]
                text = self.run_cli(options[:4] + ["photo.ppm"]).decode("ascii").split("\r\n")[:-1]
                self.run_cli(["--to", "png", "--output", "art.png"] + options)
                self.run_cli(["--to", "html", "--output", "art.html"] + options)
                drawn = gray_rows(os.path.join(self.work, "art.png"), self.work)
                columns, lines = len(text[0]), len(text)
                self.assertEqual(len(drawn[0]) % columns, 0)
                self.assertEqual(len(drawn) % lines, 0)
                cell_width, cell_height = len(drawn[0]) // columns, len(drawn) // lines
                shown = gray_rows(self.screenshot("art.html", len(drawn[0]), len(drawn)),
                                  self.work)
                self.assertEqual((len(shown[0]), len(shown)), (len(drawn[0]), len(drawn)))
                png_cells = cell_darkness(drawn, columns, lines, cell_width, cell_height)
                page_cells = cell_darkness(shown, columns, lines, cell_width, cell_height)
                # The art spans blank to the darkest code, about a quarter ink in DejaVu Sans Mono, so
                # a blank page cannot pass.
                self.assertGreater(max(png_cells) - min(png_cells), 0.2)
                mean_png = sum(png_cells) / len(png_cells)
                mean_page = sum(page_cells) / len(page_cells)
                # Within a few percentage points, overall and cell by cell: the browser's own
                # rendering of the glyphs differs a little from FreeType's, a cell out of step
                # by a fraction of a pixel a line differs by far more.
                self.assertAlmostEqual(mean_page, mean_png, delta=0.015)
                differences = [abs(a - b) for a, b in zip(png_cells, page_cells)]
                self.assertLess(sum(differences) / len(differences), 0.02)
                self.assertLess(max(differences), 0.06)


if __name__ == "__main__":
    PROGRAM = os.path.join(os.path.abspath(sys.argv[1]), "bin", "tonquil-cli")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(ColouredArt)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
