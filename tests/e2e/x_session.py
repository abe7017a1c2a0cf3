"""A private X display with a light window manager, and a person's hands on it (xdotool)."""

import os
import re
import shutil
import signal
import subprocess
import time


class TestFailure(Exception):
    pass


def wait_for(what, predicate, timeout=20.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out waiting for {what}")
        time.sleep(interval)


class XSession:
    """Xvfb on a display number it picks itself (so tests can run side by side), with openbox or
    with no window manager at all."""

    def __init__(self, width=1024, height=768, window_manager=True):
        for tool in ("Xvfb", "xdotool", "xprop", "xwininfo", "openbox"):
            if shutil.which(tool) is None:
                raise TestFailure(f"{tool} is not installed")
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self._xvfb.kill()
            raise TestFailure("Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self._wm = None
        if window_manager:
            # Openbox names itself on the root window before it takes its keys (Alt+Space and the
            # like); what --startup runs, it runs once it has taken them.
            ready = "xprop -root -f _TONQUIL_WM_READY 8s -set _TONQUIL_WM_READY 1"
            self._wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", ready],
                                        env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            wait_for("the window manager",
                     lambda: '"1"' in self.run("xprop", "-root", "_TONQUIL_WM_READY"))

    def close(self):
        for process in (self._wm, self._xvfb):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def run(self, *args, check=False):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self, name):
        """Visible windows whose whole title is `name`."""
        pattern = "^" + re.escape(name) + "$"
        return self._search("--onlyvisible", "--name", pattern)

    def _search(self, *args):
        # A window that goes away while xdotool walks the tree makes it give up with BadWindow
        # and an empty answer: ask again, the tree has settled by then.
        for _ in range(5):
            result = subprocess.run(("xdotool", "search") + args, env=self.env,
                                    capture_output=True, text=True, timeout=20)
            if "BadWindow" not in result.stderr:
                break
        return result.stdout.split()

    def wait_window(self, name, timeout=20.0):
        return wait_for(f"a window titled {name!r}", lambda: self.windows(name), timeout)[0]

    def wait_gone(self, window, timeout=20.0):
        wait_for(f"window {window} to go", lambda: window not in self.visible_windows(), timeout)

    def visible_windows(self):
        return self._search("--onlyvisible", "--name", ".*")

    def role(self, window):
        out = self.run("xprop", "-id", window, "WM_WINDOW_ROLE")
        match = re.search(r'"(.*)"', out)
        return match.group(1) if match else ""

    def wait_focus(self, window):
        """A person types into the window that has the focus; the program must have given it."""
        wait_for(f"window {window} to have the focus",
                 lambda: self.run("xdotool", "getwindowfocus").strip() == window)

    def key(self, window, *keys):
        self.wait_focus(window)
        self.run("xdotool", "key", "--clearmodifiers", *keys, check=True)

    def type(self, window, text):
        self.wait_focus(window)
        self.run("xdotool", "type", "--clearmodifiers", "--delay", "5", text, check=True)

    def click(self, window, x, y):
        """A left click at (x, y) of the window's client area."""
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), check=True)
        self.run("xdotool", "click", "1", check=True)

    def geometry(self, window):
        """The client area's position on the screen and its size."""
        out = self.run("xwininfo", "-id", window)
        values = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            match = re.search(re.escape(key) + r":\s+(-?\d+)", out)
            if match is None:
                raise TestFailure(f"no {key} for window {window}")
            values[key] = int(match.group(1))
        return tuple(values.values())

    def icons(self, window):
        """The window's icons by (width, height), each as its ARGB pixels."""
        out = self.run("xprop", "-notype", "-id", window, "32c", "_NET_WM_ICON")
        numbers = [int(n) for n in re.findall(r"\d+", out.split("=", 1)[-1])] if "=" in out else []
        icons = {}
        while len(numbers) >= 2:
            width, height = numbers[0], numbers[1]
            icons[(width, height)] = numbers[2:2 + width * height]
            numbers = numbers[2 + width * height:]
        return icons

    def pixel(self, x, y):
        """The colour shown at (x, y) of the screen, as (red, green, blue)."""
        out = self.run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8",
                       "txt:-", check=True)
        match = re.search(r"#([0-9A-Fa-f]{6})", out)
        if match is None:
            raise TestFailure(f"no pixel at {x}, {y}")
        value = int(match.group(1), 16)
        return value >> 16, (value >> 8) & 0xff, value & 0xff

    def screenshot(self, path, area):
        """Saves the screen as a PNG file; returns the RGB bytes of area (x, y, width, height),
        row by row, as that picture shows them."""
        self.run("import", "-window", "root", path, check=True)
        x, y, width, height = area
        result = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x}+{y}", "-depth",
                                 "8", "rgb:-"], env=self.env, capture_output=True, timeout=20)
        if result.returncode != 0 or len(result.stdout) != width * height * 3:
            raise TestFailure(f"no screenshot of {area}: {result.stderr.decode(errors='replace')}")
        return result.stdout

    def frame_extents(self, window):
        """left, right, top, bottom of the frame the window manager drew."""
        out = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        numbers = [int(n) for n in re.findall(r"\d+", out.split("=", 1)[-1])]
        return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def close_box_point(self, window):
        """Where the close box is on the screen, at the right end of the title bar."""
        x, y, width, _ = self.geometry(window)
        left, right, top, _ = self.frame_extents(window)
        if top == 0:
            raise TestFailure("the window has no title bar")
        return x + width + right - 2 - top // 2, y - top // 2

    def click_at(self, point):
        """A left click at a point of the screen."""
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1", check=True)
