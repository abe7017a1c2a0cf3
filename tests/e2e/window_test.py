#!/usr/bin/env python3
"""The real tonquil under Xvfb, driven as a person would: python3 window_test.py PROGRAM CASE.

A PROGRAM ending in .exe is the Win32 window, run under wine64 with the prefix in
$TONQUIL_WINE_PREFIX (one case at a time per prefix)."""

import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
from x_session import TestFailure, XSession, wait_for
from wine_session import WineSession, windows_path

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


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                + chunk(b"IEND", b""))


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
    """One start of the program in a scratch working directory."""

    def __init__(self, x, program, work):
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
        self.process = subprocess.Popen(command, cwd=os.path.join(work, "cwd"), env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.main = x.wait_window(MAIN_TITLE)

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

    def alive(self):
        return self.process.poll() is None

    def box(self, title, role):
        window = self.x.wait_window(title)
        # Qt names the kind of box in its window role; a Win32 box has no such X property.
        if not self.wine:
            check(self.x.role(window) == role,
                  f"expected a box of kind {role}, got {self.x.role(window)}")
        return window

    def open_picture(self, path):
        self.click_control(OPEN_BUTTON)
        dialog = self.x.wait_window("Open image file")
        self.x.key(dialog, "ctrl+a")
        self.x.type(dialog, self.path(path))
        self.x.key(dialog, "Return")
        self.x.wait_gone(dialog)
        if not self.wine:
            # Qt's name box can bring its completion list up late, after the dialog has gone,
            # and it would take the next click; Escape closes it and means nothing to the window.
            time.sleep(0.3)
            self.x.run("xdotool", "key", "Escape")

    def set_output(self, text):
        self.click_control(EDIT1)
        self.x.key(self.main, "End", "shift+Home", "BackSpace")
        if text:
            self.x.type(self.main, self.path(text))

    def convert(self):
        self.click_control(RUN_BUTTON)

    def finish(self, timeout=20):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise TestFailure("the program did not end")
        stderr = self.process.stderr.read().decode(errors="replace")
        check(code == 0, f"exit code {code}, stderr: {stderr}")
        if self.wine:
            # Wine's own notes about the prefix's drives are not the program's.
            stderr = "\n".join(line for line in stderr.splitlines() if not line.startswith("wine:"))
        # Qt's warnings would show up here; a clean end has none.
        check(not stderr.strip(), f"unexpected output on stderr: {stderr}")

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


def case_no_image(x, program, work):
    """Run before any picture: the box, the table untouched, the window still open."""
    cwd, _ = prepared(work, table=None)
    run = Run(x, program, work)
    run.convert()
    box = run.box("tonquil", "information")
    x.key(box, "Escape")
    x.wait_gone(box)
    check(run.alive() and x.windows(MAIN_TITLE), "the window should stay open")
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
        check(snapshot(cwd) == before, "something was written")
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


def close_box(run, window):
    """A click on the title bar's close box, which wine draws itself, like Windows."""
    if not run.wine:
        run.x.click_close_box(window)
        return
    x, y, width, _ = run.x.geometry(window)
    border, top = run.client_offset(window)
    run.x.activate(window)
    run.x.run("xdotool", "mousemove", str(x + width - border - top // 2),
              str(y + border + (top - border) // 2), check=True)
    run.x.run("xdotool", "click", "1", check=True)


def case_disk_full(x, program, work):
    """Output on /dev/full: the error report; OK keeps running, Cancel ends with 0."""
    _, picture = prepared(work)
    run = Run(x, program, work)
    run.open_picture(picture)
    run.set_output("/dev/full")
    for answer in ("Return", "Escape"):
        run.convert()
        # Wine reports no file at Z:\dev\full, so there it asks nothing.
        if not run.wine:
            question = run.box("Confirmation", "question")
            x.key(question, "Return")
        report = run.box("tonquil", "error-report")
        x.key(report, answer)
        if answer == "Return":
            x.wait_gone(report)
            check(run.alive() and x.windows(MAIN_TITLE), "OK should keep the program running")
    run.finish()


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
    "overwrite_no": case_overwrite_no,
    "disk_full": case_disk_full,
    "close_box": close_case("close_box"),
    "alt_f4": close_case("alt_f4"),
    "system_menu": close_case("system_menu"),
    **{name: case_fatal(name) for name in FATAL_CASES},
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} PROGRAM CASE ({', '.join(CASES)})", file=sys.stderr)
        return 2
    program, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="tonquil-e2e-") as work, \
            XSession(WIDTH, HEIGHT) as x:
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
