#!/usr/bin/env python3
"""Runs a Windows program under wine on a private X display with a window manager.

Usage: run_on_wine_desktop.py PREFIX COMMAND...   Exits with the command's exit code.

Wine draws windows only where it has a display, and it picks the display once per prefix, when
its desktop starts. So the prefix here is for windowed tests alone: its wineserver is stopped
before and after, and its desktop starts afresh on this run's display. CTest runs these tests
one at a time (RESOURCE_LOCK), since they share the prefix.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from x_session import XSession  # noqa: E402


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    prefix, command = os.path.abspath(sys.argv[1]), sys.argv[2:]
    os.makedirs(prefix, exist_ok=True)
    with XSession() as session:
        env = dict(session.env, WINEPREFIX=prefix, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)

        def stop_wineserver():
            subprocess.run(["wineserver", "-k"], **quiet)
            subprocess.run(["wineserver", "-w"], **quiet)

        stop_wineserver()
        try:
            # Its services would hold any descriptor they inherit, CTest's pipe included.
            subprocess.run(["wineserver", "-p"], start_new_session=True, check=True, **quiet)
            subprocess.run(["wineboot", "-i"], start_new_session=True, check=True, **quiet)
            return subprocess.run(command, env=env).returncode
        finally:
            stop_wineserver()


if __name__ == "__main__":
    sys.exit(main())
