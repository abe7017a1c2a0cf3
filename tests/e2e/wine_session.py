"""Wine for the Windows programs, on the display of an XSession."""

import os
import subprocess


def windows_path(name):
    """The name as a Windows user types it: wine's drive Z: is the Linux root."""
    if name.startswith("/"):
        name = "Z:" + name
    return name.replace("/", "\\")


class WineSession:
    """A persistent wineserver for one prefix. Wine picks its display when the prefix's desktop
    starts, so each session starts the prefix afresh on its own display, one at a time."""

    def __init__(self, prefix, display_env):
        os.makedirs(prefix, exist_ok=True)
        # wine and wineboot through the project's launcher, which picks the loader that runs here.
        launcher = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "windows",
                                                 "wine-bin"))
        path = launcher + os.pathsep + display_env.get("PATH", os.environ["PATH"])
        self.env = dict(display_env, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", PATH=path)
        # The services would hold any descriptor they inherit, the test runner's pipe included.
        self._quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, start_new_session=True)

    def start(self):
        self.stop()
        subprocess.run(["wineserver", "-p"], check=True, **self._quiet)
        subprocess.run(["wineboot", "-i"], check=True, **self._quiet)
        # Wine then draws each window's frame itself, as Windows does, instead of the window
        # manager: the frame's place and its close box are the program's own.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
                        "Decorated", "/d", "N", "/f"], check=True, **self._quiet)

    def stop(self):
        subprocess.run(["wineserver", "-k"], **self._quiet)
        subprocess.run(["wineserver", "-w"], **self._quiet)
