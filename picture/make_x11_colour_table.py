#!/usr/bin/env python3
"""Writes x11_colour_table.inc, the X11 colour names and their values, from an rgb.txt.

Usage: picture/make_x11_colour_table.py [/usr/share/X11/rgb.txt] > picture/x11_colour_table.inc

Names are stored as X11 looks them up: lower case, spaces removed, sorted for a binary search.
"""
import sys


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/X11/rgb.txt"
    colours = {}
    with open(source, encoding="ascii") as rgb:
        for line in rgb:
            if line.startswith("!") or not line.strip():
                continue
            red, green, blue, *words = line.split()
            key = "".join(words).lower()
            value = int(red) << 16 | int(green) << 8 | int(blue)
            if colours.setdefault(key, value) != value:
                sys.exit(f"{key} has two values in {source}")
    print(f"// Made by make_x11_colour_table.py from {source}; do not edit.")
    for key in sorted(colours):
        print(f'{{"{key}", 0x{colours[key]:06X}}},')


if __name__ == "__main__":
    main()
