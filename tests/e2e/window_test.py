#!/usr/bin/env python3
"""The real tonquil under Xvfb, driven as a person would.

python3 window_test.py PROGRAM CASE [--no-window-manager]

A PROGRAM ending in .exe is the Win32 window, run under wine64 with the prefix in
$TONQUIL_WINE_PREFIX (one case at a time per prefix).
"""

import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
from wine_session import WineSession, windows_path
from x_session import TestFailure, XSession, wait_for

MAIN_TITLE = "Tonquil generator 1.00"
WIDTH, HEIGHT = 1024, 768

# Centres of the controls in the client area.
OPEN_BUTTON = (280 + 37, 16 + 12)
RUN_BUTTON = (280 + 37, 64 + 12)
EDIT1 = (32 + 155, 266 + 11)

TABLE = b"##\r\n++\n..\r  \n"
# Red, green, blue per pixel; with TABLE they give the bytes below.
PIXELS = [[(0, 0, 0), (255, 0, 0), (255, 255, 255)],
          [(255, 255, 255), (128, 128, 128), (48, 32, 16)]]
TEXT_ART = bytes.fromhex("23232b2b20200d0a20202b2b23230d0a")


def write_png_rows(path, width, height, raw):
    """An 8-bit RGB PNG of `raw`: each row its filter byte (0) and then its pixels."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                + chunk(b"IEND", b""))


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    write_png_rows(path, len(rows[0]), len(rows), raw)


def write_solid_png(path, width, height, rgb):
    write_png_rows(path, width, height, (b"\0" + bytes(rgb) * width) * height)


def snapshot(folder):
    """Every file under folder with its bytes, to show that nothing was written."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def check(condition, message):
    if not condition:
        raise TestFailure(message)


class Run:
    """One start of the program in a scratch working directory.

    stdout: where its standard output goes (None: a pipe nobody reads; "closed": started with
    descriptor 1 closed). file_size_limit: RLIMIT_FSIZE in bytes, as `ulimit -f` sets it.
    """

    def __init__(self, x, program, work, stdout=None, file_size_limit=None):
        self.x, self.work = x, work
        self.wine = x.wine
        if self.wine:
            command, env = ["wine", program], x.wine.env
        else:
            runtime = os.path.join(work, "runtime")
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
            command = [program]
            env = dict(x.env, HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
                       XDG_RUNTIME_DIR=runtime,
                       LSAN_OPTIONS=f"suppressions={suppressions}:print_suppressions=0")

        def start_up():
            if stdout == "closed":
                os.close(1)
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        self.process = subprocess.Popen(
            command, cwd=os.path.join(work, "cwd"), env=env,
            stdout=subprocess.DEVNULL if stdout == "closed" else (stdout or subprocess.PIPE),
            stderr=subprocess.PIPE, preexec_fn=start_up)
        self.main = x.wait_window(MAIN_TITLE)
        # A person starts once the window is up and active, the window manager done with it.
        x.wait_focus(self.main)

    def path(self, name):
        """A file name as the program's system writes it."""
        return windows_path(name) if self.wine else name

    def client_offset(self, window):
        """Where the client area starts in the X window: wine draws the Win32 frame inside it."""
        if not self.wine:
            return 0, 0
        _, _, width, height = self.x.geometry(window)
        border = (width - 372) // 2
        return border, height - 314 - border

    def click_control(self, point):
        left, top = self.client_offset(self.main)
        self.x.click(self.main, point[0] + left, point[1] + top)

    def control_point(self, point):
        """Where a point of the client area is on the screen."""
        x, y, _, _ = self.x.geometry(self.main)
        left, top = self.client_offset(self.main)
        return x + left + point[0], y + top + point[1]

    def alive(self):
        return self.process.poll() is None

    def box(self, title, role, timeout=20.0):
        window = self.x.wait_window(title, timeout)
        # Qt names the kind of box in its window role; a Win32 box has no such X property.
        if not self.wine:
            check(self.x.role(window) == role,
                  f"expected a box of kind {role}, got {self.x.role(window)}")
        return window

    def open_picture(self, path):
        self.click_control(OPEN_BUTTON)
        dialog = self.x.wait_window("Open image file")
        self.x.type(dialog, self.path(path))
        self.x.key(dialog, "Return")
        self.x.wait_gone(dialog)

    def set_output(self, text):
        self.click_control(EDIT1)
        self.x.key(self.main, "End", "shift+Home", "BackSpace")
        if text:
            self.x.type(self.main, self.path(text))

    def convert(self):
        self.click_control(RUN_BUTTON)

    # An AddressSanitizer build checks for leaks as it ends, which can take long on a busy machine.
    def finish(self, timeout=60):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            titles = [self.x.run("xdotool", "getwindowname", w).strip()
                      for w in self.x.visible_windows()]
            self.process.kill()
            self.process.wait()
            raise TestFailure(f"the program did not end; windows up: {[t for t in titles if t]}")
        stderr = self.process.stderr.read().decode(errors="replace")
        if self.wine:
            # Wine's own notes about the prefix's drives are not the program's.
            stderr = "\n".join(line for line in stderr.splitlines() if not line.startswith("wine:"))
        check(code == 0, f"exit code {code}, stderr: {stderr}")
        # Qt's warnings would show up here; a clean end has none.
        check(not stderr.strip(), f"unexpected output on stderr: {stderr}")

    def finish_converted(self, cwd):
        """Enter on the "Converted successfully" box, which ends the program, and what it wrote."""
        self.x.key(self.box("tonquil", "information"), "Return")
        self.finish()
        with open(os.path.join(cwd, "Output.txt"), "rb") as f:
            return f.read()

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()


def prepared(work, table=TABLE):
    cwd = os.path.join(work, "cwd")
    os.makedirs(cwd)
    os.makedirs(os.path.join(work, "pictures"))
    picture = os.path.join(work, "pictures", "worked example.png")
    write_png(picture, PIXELS)
    if table is not None:
        with open(os.path.join(cwd, "grayscale.txt"), "wb") as f:
            f.write(table)
    return cwd, picture


def case_convert(x, program, work):
    """Open through the dialog, convert, dismiss the success box: the text art and exit 0."""
    cwd, picture = prepared(work)
    run = Run(x, program, work)
    left, _, top, _ = x.frame_extents(run.main)
    cx, cy, _, _ = x.geometry(run.main)
    check((cx - left, cy - top) == ((WIDTH - 372) // 2, (HEIGHT - 314) // 2),
          f"the frame is at {(cx - left, cy - top)}")
    # The 47 x 39 icon from the program's own resources; Win32 draws it at its icon sizes.
    icons = x.icons(run.main)
    if run.wine:
        check({(32, 32), (16, 16)} <= set(icons), f"the window's icons are {sorted(icons)}")
        # MAINICON is opaque on a white ground; wine's stand-in icon is not.
        pixels = icons[(32, 32)]
        check(all(p >> 24 == 0xff for p in pixels), "the large icon is not MAINICON's")
        check(sum(1 for p in pixels if p & 0xffffff == 0xffffff) > len(pixels) // 3,
              "the large icon is not MAINICON's")
    else:
        check((47, 39) in icons, "the window does not carry the program's icon")
    run.open_picture(picture)
    # The red pixel of the picture at (1, 0), as the screen shows it.
    left, top = run.client_offset(run.main)
    red_at = (cx + left + 32 + 1, cy + top + 16)
    check(x.pixel(*red_at) == (255, 0, 0), f"the picture shows {x.pixel(*red_at)} at (1, 0)")
    run.convert()
    box = run.box("tonquil", "information")
    # Behind "Converted successfully" the window has repainted the picture in gray.
    gray = wait_for("the gray picture", lambda: x.pixel(*red_at) == (85, 85, 85), timeout=5)
    check(gray, "the picture is not gray")
    x.key(box, "Return")
    run.finish()
    with open(os.path.join(cwd, "Output.txt"), "rb") as f:
        check(f.read() == TEXT_ART, "the output differs from the expected text art")


def case_second_open(x, program, work):
    """A second Open, with the first file's name preset and selected in the list: the name typed
    over it is the one loaded."""
    cwd, first = prepared(work)
    second = os.path.join(work, "pictures", "white.png")
    write_solid_png(second, 2, 1, (255, 255, 255))
    run = Run(x, program, work)
    run.open_picture(first)
    x.click(run.main, *OPEN_BUTTON)
    dialog = x.wait_window("Open image file")
    x.key(dialog, "ctrl+a")  # the preset name, to type over
    x.type(dialog, second)
    x.key(dialog, "Return")
    x.wait_gone(dialog)
    run.convert()
    check(run.finish_converted(cwd) == b"    \r\n",
          "the first picture was converted, not the one typed")


def case_typed_folder(x, program, work):
    """A folder typed into the dialog's name box and confirmed: the dialog moves there and
    empties the box, with no suggestions left under it, so the name typed next opens that
    folder's file."""
    cwd, _ = prepared(work)
    folder = os.path.join(work, "pictures", "other folder")
    os.makedirs(folder)
    write_solid_png(os.path.join(folder, "white.png"), 2, 1, (255, 255, 255))
    run = Run(x, program, work)
    run.click_control(OPEN_BUTTON)
    dialog = x.wait_window("Open image file")
    x.type(dialog, run.path(folder))
    x.key(dialog, "Return")
    if not run.wine:
        # The list of suggestions for the folder's name goes with it (Qt's own dialog; the
        # Windows one is the system's).
        wait_for("the suggestions to go", lambda: set(x.run(
            "xdotool", "search", "--onlyvisible", "--pid", str(run.process.pid)).split())
            <= {run.main, dialog}, timeout=5)
    x.type(dialog, "white.png")
    x.key(dialog, "Return")
    x.wait_gone(dialog)
    run.convert()
    check(run.finish_converted(cwd) == b"    \r\n",
          "the file typed after the folder was not converted")


def case_first_focus(x, program, work):
    """The first focus is on Open, where the tab order starts, and it comes back to the window
    after the dialog and after a box: a person at the keyboard alone converts a picture."""
    cwd, picture = prepared(work)
    run = Run(x, program, work)
    x.key(run.main, "space")
    dialog = x.wait_window("Open image file")
    x.key(dialog, "Escape")
    x.wait_gone(dialog)
    x.key(run.main, "Tab", "space")
    box = run.box("tonquil", "information")  # "No image loaded"
    x.key(box, "Return")
    x.wait_gone(box)
    x.key(run.main, "shift+Tab", "space")
    dialog = x.wait_window("Open image file")
    x.type(dialog, run.path(picture))
    x.key(dialog, "Return")
    x.wait_gone(dialog)
    x.key(run.main, "Tab", "space")
    check(run.finish_converted(cwd) == TEXT_ART, "the output differs from the expected text art")


def write_noise_jpeg(path, width, height):
    """Random pixels as a progressive JPEG, which takes a decoder a good while."""
    if shutil.which("cjpeg") is None:
        raise TestFailure("cjpeg is not installed")
    pixels = b"P6 %d %d 255\n" % (width, height) + os.urandom(width * height * 3)
    subprocess.run(["cjpeg", "-quality", "90", "-progressive", "-outfile", path], input=pixels,
                   check=True)


def write_striped_jpeg(path, width, height):
    """A baseline JPEG whose rows are all one row: red on the left, random colours after it.
    Large ones take a decoder seconds, and the red corner shows when the picture is up."""
    if shutil.which("cjpeg") is None:
        raise TestFailure("cjpeg is not installed")
    row = bytes(RED) * 256 + os.urandom((width - 256) * 3)
    encoder = subprocess.Popen(["cjpeg", "-quality", "90", "-outfile", path],
                               stdin=subprocess.PIPE)
    encoder.stdin.write(b"P6 %d %d 255\n" % (width, height))
    for _ in range(height):
        encoder.stdin.write(row)
    encoder.stdin.close()
    check(encoder.wait() == 0, "cjpeg failed")


def large_picture(work):
    """A picture that takes the window a while to load."""
    width, height = 6000, 4000
    picture = os.path.join(work, "pictures", "large.jpg")
    write_noise_jpeg(picture, width, height)
    return picture, width, height


def clicks_while_loading(run, picture, *points):
    """Opens picture through the dialog and, while it loads, clicks each point of the screen."""
    run.click_control(OPEN_BUTTON)
    dialog = run.x.wait_window("Open image file")
    run.x.type(dialog, run.path(picture))
    run.x.key(dialog, "Return")
    run.x.wait_gone(dialog)
    for point in points:
        run.x.click_at(point)


def case_close_while_loading(x, program, work):
    """While a large picture loads, a click on the close box and then on Tonquil gen: the click
    that waits behind the close request still converts, its box waits for OK, and the program
    ends after it."""
    cwd, _ = prepared(work)
    picture, width, height = large_picture(work)
    run = Run(x, program, work)
    # Two clicks while the picture still loads: both wait, the close request first.
    clicks_while_loading(run, picture, close_box_point(run, run.main),
                         run.control_point(RUN_BUTTON))
    wait_for("a box or the end", lambda: x.windows("tonquil") or not run.alive(), timeout=60)
    check(run.alive(), "the program ended without handling the click behind the close request")
    box = run.box("tonquil", "information")
    output = os.path.join(cwd, "Output.txt")
    check(os.path.getsize(output) == height * (2 * width + 2), "the text art is not whole")
    x.wait_focus(box)
    check(run.alive() and box in x.windows("tonquil"), "the box did not wait for its answer")
    x.key(box, "Return")
    run.finish()


def run_then_close_case(answer):
    """While a large picture loads, a click on Tonquil gen and then on the close box; the output
    file exists, so the question comes first. After its answer the program ends: with Yes once
    the conversion's own box has its OK, with No or Escape at once, nothing written."""
    keys = {"yes": "Return", "no": "alt+n", "escape": "Escape"}[answer]

    def run_case(x, program, work):
        cwd, _ = prepared(work)
        output = os.path.join(cwd, "Output.txt")
        with open(output, "wb") as f:
            f.write(b"old contents")
        picture, width, height = large_picture(work)
        run = Run(x, program, work)
        clicks_while_loading(run, picture, run.control_point(RUN_BUTTON),
                             close_box_point(run, run.main))
        question = run.box("Confirmation", "question", timeout=60)
        x.key(question, keys)
        if answer == "yes":
            box = run.box("tonquil", "information")
            check(os.path.getsize(output) == height * (2 * width + 2), "the text art is not whole")
            x.key(box, "Return")
        run.finish()
        if answer != "yes":
            with open(output, "rb") as f:
                check(f.read() == b"old contents", "the old file was changed")
    return run_case


def case_open_then_close(x, program, work):
    """While a large picture loads, a click on Open and then on the close box: the dialog comes,
    and once it is cancelled the program ends."""
    prepared(work)
    picture, _, _ = large_picture(work)
    run = Run(x, program, work)
    clicks_while_loading(run, picture, run.control_point(OPEN_BUTTON),
                         close_box_point(run, run.main))
    dialog = x.wait_window("Open image file", timeout=60)
    x.key(dialog, "Escape")
    run.finish()


def is_red(pixel):
    return pixel[0] > 200 and pixel[1] < 60 and pixel[2] < 60


def case_repaint_while_loading(x, program, work):
    """While a large picture loads, the window shows its own controls where the dialog was, as
    before the dialog: a screenshot taken then is the window as it was, the picture not there
    yet. $TONQUIL_E2E_SHOTS names a folder that keeps the screenshot."""
    prepared(work)
    picture = os.path.join(work, "pictures", "large striped.jpg")
    write_striped_jpeg(picture, 10000, 10000)
    run = Run(x, program, work)
    left, top = run.control_point((0, 0))
    client = (left, top, 372, 314)
    shots = os.environ.get("TONQUIL_E2E_SHOTS") or work
    os.makedirs(shots, exist_ok=True)
    name = "repaint-while-loading-" + ("wine-" + os.path.basename(os.path.dirname(
        os.path.dirname(program))) if run.wine else "linux")

    def shows_controls(shot):
        """Both buttons and the edit box hold more than one colour: they are drawn."""
        def colours(left, top, width, height):
            return {shot[3 * (y * 372 + x):3 * (y * 372 + x) + 3]
                    for y in range(top, top + height) for x in range(left, left + width)}
        return all(len(colours(*area)) > 1
                   for area in ((280, 16, 75, 25), (280, 64, 75, 25), (32, 266, 311, 23)))

    # The window as it shows itself once drawn: its controls there, and nothing changing.
    drawings = [None]

    def drawn():
        drawings.append(x.screenshot(os.path.join(work, "before.png"), client))
        return drawings[-1] == drawings[-2] and shows_controls(drawings[-1])
    wait_for("the window drawn", drawn)
    before = drawings[-1]
    run.click_control(OPEN_BUTTON)
    dialog = x.wait_window("Open image file")
    dx, dy, dwidth, dheight = x.geometry(dialog)
    check(dx < left + 372 and left < dx + dwidth and dy < top + 314 and top < dy + dheight,
          "the dialog does not cover the window")
    x.type(dialog, run.path(picture))
    x.key(dialog, "Return")
    x.wait_gone(dialog)
    # The Open button may show the mouse over it; everything else is as it was.
    open_left, open_right = 280, 280 + 75
    open_top, open_bottom = 16, 16 + 25

    def differences(shot):
        return [(i % 372, i // 372) for i in range(372 * 314)
                if shot[3 * i:3 * i + 3] != before[3 * i:3 * i + 3]
                and not (open_left <= i % 372 < open_right and open_top <= i // 372 < open_bottom)]

    path = os.path.join(shots, name + ".png")
    deadline = time.monotonic() + 60
    while True:
        shot = x.screenshot(path, client)
        corner = 3 * (16 * 372 + 32)
        check(not is_red(tuple(shot[corner:corner + 3])),
              "the picture was up before the window repainted")
        wrong = differences(shot)
        if not wrong:
            break
        check(run.alive(), "the program ended")
        check(time.monotonic() < deadline, f"the window still differs at {wrong[:5]}...")
        time.sleep(0.05)
    # The load goes on behind the screenshot; the picture comes once it has ended.
    wait_for("the picture", lambda: is_red(x.pixel(left + 33, top + 17)), timeout=60)
    x.key(run.main, "alt+F4")
    run.finish()


def case_plain_letters(x, program, work):
    """The boxes answer a button's letter alone, as on Windows: n to the question keeps the old
    file, y converts, and o is the OK of "Converted successfully"."""
    cwd, picture = prepared(work)
    output = os.path.join(cwd, "Output.txt")
    with open(output, "wb") as f:
        f.write(b"old contents")
    run = Run(x, program, work)
    run.open_picture(picture)
    run.convert()
    question = run.box("Confirmation", "question")
    x.key(question, "n")
    x.wait_gone(question)
    check(run.alive(), "the program ended")
    with open(output, "rb") as f:
        check(f.read() == b"old contents", "the old file was changed")
    run.convert()
    x.key(run.box("Confirmation", "question"), "y")
    x.key(run.box("tonquil", "information"), "o")
    run.finish()
    with open(output, "rb") as f:
        check(f.read() == TEXT_ART, "the output differs from the expected text art")


def case_cancel_before_choice(x, program, work):
    """A name typed into the dialog and cancelled before any file was chosen is gone the next
    time: the name typed then opens as it is."""
    cwd, picture = prepared(work)
    run = Run(x, program, work)
    run.click_control(OPEN_BUTTON)
    dialog = x.wait_window("Open image file")
    x.type(dialog, "never chosen")
    x.key(dialog, "Escape")
    x.wait_gone(dialog)
    run.open_picture(picture)
    wait_for("the picture", lambda: x.windows("tonquil") or is_red(
        x.pixel(*run.control_point((32 + 1, 16)))), timeout=10)
    check(not x.windows("tonquil"), "the name typed after the cancel did not open")
    run.convert()
    check(run.finish_converted(cwd) == TEXT_ART, "the output differs from the expected text art")


def case_no_image(x, program, work):
    """Run before any picture: the box, the table untouched, the window still open."""
    cwd, _ = prepared(work, table=None)
    run = Run(x, program, work)
    run.convert()
    box = run.box("tonquil", "information")
    x.key(box, "Escape")
    x.wait_gone(box)
    check(run.alive(), f"the program ended: {run.process.poll()}")
    check(x.windows(MAIN_TITLE), "the window should stay open")
    check(snapshot(cwd) == {}, "something was written")
    x.key(run.main, "alt+F4")
    run.finish()


FATAL_CASES = {
    "missing_table": (None, "Output.txt"),
    "too_many_levels": (b"ab\n" * 257, "Output.txt"),
    "format_error": (b"##\n#\n", "Output.txt"),
    "output_open_error": (TABLE, "no such folder/Output.txt"),
}


def case_fatal(name):
    def run_case(x, program, work):
        table, output = FATAL_CASES[name]
        cwd, picture = prepared(work, table=table)
        run = Run(x, program, work)
        run.open_picture(picture)
        run.set_output(output)
        before = snapshot(cwd)
        run.convert()
        box = run.box("tonquil", "information")
        x.key(box, "Return")
        run.finish()
        after = snapshot(cwd)
        check(after == before, f"something was written: {sorted(set(after) ^ set(before))}")
    return run_case


def case_overwrite_no(x, program, work):
    """No to the overwrite question: the old file stays, the window stays open."""
    cwd, picture = prepared(work)
    old = os.path.join(cwd, "Output.txt")
    with open(old, "wb") as f:
        f.write(b"old contents")
    run = Run(x, program, work)
    run.open_picture(picture)
    for keys in (["alt+n"], ["Escape"]):
        run.convert()
        question = run.box("Confirmation", "question")
        x.key(question, *keys)
        x.wait_gone(question)
        time.sleep(0.2)  # a box that would follow wrongly gets the time to appear
        check(not x.windows("tonquil"), "a box followed the No")
    check(run.alive(), "the program ended")
    with open(old, "rb") as f:
        check(f.read() == b"old contents", "the old file was changed")
    close_box(run, run.main)
    run.finish()


def close_box_point(run, window):
    """Where the title bar's close box is on the screen; wine draws it itself, like Windows."""
    if not run.wine:
        return run.x.close_box_point(window)
    x, y, width, _ = run.x.geometry(window)
    border, top = run.client_offset(window)
    return x + width - border - top // 2, y + border + (top - border) // 2


def close_box(run, window):
    run.x.click_at(close_box_point(run, window))


# Red, 4000 x 300: its text art (8002 bytes a row, 2.4 MB in all) fills more than a pipe holds,
# and the first block written, 256 KiB, ends in row 32.
RED = (255, 0, 0)
GRAY_OF_RED = (85, 85, 85)
BIG_WIDTH, BIG_HEIGHT = 4000, 300


def prepared_big(work):
    cwd, _ = prepared(work)
    picture = os.path.join(work, "pictures", "red.png")
    write_solid_png(picture, BIG_WIDTH, BIG_HEIGHT, RED)
    return cwd, picture


def image_pixel(x, run, row):
    """What the screen shows of the picture's pixel (100, row)."""
    left, top, _, _ = x.geometry(run.main)
    dx, dy = run.client_offset(run.main)
    return x.pixel(left + dx + 32 + 100, top + dy + 16 + row)


def wait_image(x, run, row, colour, when):
    wait_for(f"row {row} of the picture to show {colour} {when}",
             lambda: image_pixel(x, run, row) == colour, timeout=5)


def report_then_escape(run):
    """The error report is up; Escape in it ends the program with exit code 0."""
    report = run.box("tonquil", "error-report")
    run.x.key(report, "Escape")
    run.finish()


def case_disk_full(x, program, work):
    """Output on /dev/full: the report, with the rows converted before the failure gray on
    screen and the rest red; OK keeps running with them gray, Escape ends with 0."""
    _, picture = prepared_big(work)
    run = Run(x, program, work)
    run.open_picture(picture)
    run.set_output("/dev/full")
    wait_image(x, run, 10, RED, "once opened")
    run.convert()
    # Wine reports no file at Z:\dev\full, so there it asks nothing.
    if not run.wine:
        x.key(run.box("Confirmation", "question"), "Return")
    report = run.box("tonquil", "error-report")
    wait_image(x, run, 10, GRAY_OF_RED, "while the report is up")
    check(image_pixel(x, run, 40) == RED, "rows after the failure should stay red")
    x.key(report, "Return")
    x.wait_gone(report)
    check(run.alive() and x.windows(MAIN_TITLE), "OK should keep the program running")
    wait_image(x, run, 10, GRAY_OF_RED, "after OK")
    check(image_pixel(x, run, 150) == RED, "rows after the failure should stay red after OK")
    run.convert()
    if not run.wine:
        x.key(run.box("Confirmation", "question"), "Return")
    report_then_escape(run)


def waits_in_fifo_open(pid):
    """True once the process waits in open() for the other end of a FIFO."""
    try:
        with open(f"/proc/{pid}/wchan") as f:
            if f.read().strip() == "wait_for_partner":
                return True
        with open(f"/proc/{pid}/syscall") as f:
            return f.read().split()[0] == "257"  # openat, where wchan is hidden
    except OSError:
        return False


def case_fifo_reader_stops(x, program, work):
    """Output a FIFO whose reader takes 100 bytes and goes (head -c 100): a failed write."""
    _, picture = prepared_big(work)
    fifo = os.path.join(work, "pipe")
    os.mkfifo(fifo)
    reader = subprocess.Popen(["head", "-c", "100", fifo], stdout=subprocess.PIPE)
    try:
        wait_for("head to wait for a writer", lambda: waits_in_fifo_open(reader.pid))
        run = Run(x, program, work)
        run.open_picture(picture)
        run.set_output(fifo)
        run.convert()
        x.key(run.box("Confirmation", "question"), "Return")  # the FIFO exists
        report_then_escape(run)
        check(len(reader.communicate(timeout=20)[0]) == 100, "head did not get its 100 bytes")
    finally:
        reader.kill()
        reader.wait()


def case_stdout_pipe_closes(x, program, work):
    """Empty output name, standard output a pipe into head -c 10: a failed write."""
    _, picture = prepared_big(work)
    reader = subprocess.Popen(["head", "-c", "10"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE)
    try:
        run = Run(x, program, work, stdout=reader.stdin)
        reader.stdin.close()  # head is the only reader left
        run.open_picture(picture)
        run.set_output("")
        run.convert()
        report_then_escape(run)
        check(len(reader.stdout.read()) == 10, "head did not get its 10 bytes")
    finally:
        reader.kill()
        reader.wait()


def case_stdout_closed(x, program, work):
    """Started with standard output closed, empty output name: a failed write, and the window
    still answers."""
    _, picture = prepared(work)
    run = Run(x, program, work, stdout="closed")
    run.open_picture(picture)
    run.set_output("")
    run.convert()
    report_then_escape(run)


def case_file_size_limit(x, program, work):
    """Under ulimit -f 100, a new output file: a failed write; the file holds what reached it."""
    cwd, picture = prepared_big(work)
    limit = 100 * 1024
    run = Run(x, program, work, file_size_limit=limit)
    run.open_picture(picture)
    run.convert()
    report_then_escape(run)
    with open(os.path.join(cwd, "Output.txt"), "rb") as f:
        written = f.read()
    check(len(written) == limit, f"{len(written)} bytes written, the limit is {limit}")
    art = (b"++" * BIG_WIDTH + b"\r\n") * BIG_HEIGHT
    check(written == art[:limit], "the file is not the start of the text art")


def close_case(how):
    def run_case(x, program, work):
        cwd, _ = prepared(work)
        run = Run(x, program, work)
        before = snapshot(cwd)
        if how == "close_box":
            close_box(run, run.main)
        elif how == "system_menu":
            # Alt+Space opens the window's system menu; C is its Close.
            shown = set(x.visible_windows())
            x.key(run.main, "alt+space")
            wait_for("the system menu", lambda: set(x.visible_windows()) - shown)
            x.run("xdotool", "key", "c", check=True)
        else:
            x.key(run.main, "alt+F4")
        run.finish()
        after = snapshot(cwd)
        check(after == before, f"something was written: {sorted(set(after) ^ set(before))}")
    return run_case


CASES = {
    "convert": case_convert,
    "no_image": case_no_image,
    "typed_folder": case_typed_folder,
    "first_focus": case_first_focus,
    "close_while_loading": case_close_while_loading,
    "run_then_close_yes": run_then_close_case("yes"),
    "run_then_close_no": run_then_close_case("no"),
    "run_then_close_escape": run_then_close_case("escape"),
    "open_then_close": case_open_then_close,
    "repaint_while_loading": case_repaint_while_loading,
    "plain_letters": case_plain_letters,
    "cancel_before_choice": case_cancel_before_choice,
    "second_open": case_second_open,
    "overwrite_no": case_overwrite_no,
    "disk_full": case_disk_full,
    "fifo_reader_stops": case_fifo_reader_stops,
    "stdout_pipe_closes": case_stdout_pipe_closes,
    "stdout_closed": case_stdout_closed,
    "file_size_limit": case_file_size_limit,
    "close_box": close_case("close_box"),
    "alt_f4": close_case("alt_f4"),
    "system_menu": close_case("system_menu"),
    **{name: case_fatal(name) for name in FATAL_CASES},
}


def main():
    arguments = sys.argv[1:]
    window_manager = "--no-window-manager" not in arguments
    arguments = [a for a in arguments if a != "--no-window-manager"]
    if len(arguments) != 2 or arguments[1] not in CASES:
        print(f"usage: {sys.argv[0]} PROGRAM CASE [--no-window-manager] ({', '.join(CASES)})",
              file=sys.stderr)
        return 2
    program, name = os.path.abspath(arguments[0]), arguments[1]
    with tempfile.TemporaryDirectory(prefix="tonquil-e2e-") as work, \
            XSession(WIDTH, HEIGHT, window_manager=window_manager) as x:
        x.wine = None
        if program.endswith(".exe"):
            x.wine = WineSession(os.environ["TONQUIL_WINE_PREFIX"], x.env)
            x.wine.start()
        try:
            CASES[name](x, program, work)
        except TestFailure as failure:
            print(f"FAIL {name}: {failure}", file=sys.stderr)
            return 1
        finally:
            if x.wine:
                x.wine.stop()
    print(f"PASS {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
