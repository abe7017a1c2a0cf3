#!/usr/bin/env python3
"""Checks that the application icon file has the one layout the program relies on.

Usage: check_icon.py ICON_FILE   Exits 0 when it holds, 1 with the failures on standard error.
"""

import struct
import sys

kFileSize = 5990
kWidth = 47
kHeight = 39
kDirectorySize = 6 + 16
kInfoHeaderSize = 40
kColourStride = (kWidth * 3 + 3) & ~3
kMaskStride = ((kWidth + 31) // 32) * 4
kImageSize = kInfoHeaderSize + kColourStride * kHeight + kMaskStride * kHeight


def Failures(data):
    if len(data) != kFileSize:
        return [f"file size is {len(data)}, expected {kFileSize}"]
    failures = []

    def Expect(name, actual, expected):
        if actual != expected:
            failures.append(f"{name} is {actual}, expected {expected}")

    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    Expect("directory reserved", reserved, 0)
    Expect("directory type", kind, 1)
    Expect("image count", count, 1)

    width, height, colours, entryReserved, planes, bitCount, resourceSize, offset = (
        struct.unpack_from("<BBBBHHII", data, 6)
    )
    Expect("entry width", width, kWidth)
    Expect("entry height", height, kHeight)
    Expect("entry colour count", colours, 0)
    Expect("entry reserved", entryReserved, 0)
    Expect("entry planes", planes, 1)
    Expect("entry bit count", bitCount, 24)
    Expect("entry bytes in resource", resourceSize, kImageSize)
    Expect("entry image offset", offset, kDirectorySize)

    (headerSize, dibWidth, dibHeight, dibPlanes, dibBitCount, compression, dibImageSize) = (
        struct.unpack_from("<IiiHHII", data, kDirectorySize)
    )
    Expect("bitmap header size", headerSize, kInfoHeaderSize)
    Expect("bitmap width", dibWidth, kWidth)
    Expect("bitmap height (colour and mask)", dibHeight, 2 * kHeight)
    Expect("bitmap planes", dibPlanes, 1)
    Expect("bitmap bit count", dibBitCount, 24)
    Expect("bitmap compression", compression, 0)
    Expect("bitmap image size", dibImageSize, kImageSize - kInfoHeaderSize)

    maskStart = kFileSize - kMaskStride * kHeight
    if any(data[maskStart:]):
        failures.append("the AND mask is not all zero, so some pixels are transparent")
    return failures


def main():
    if len(sys.argv) != 2:
        print("usage: check_icon.py ICON_FILE", file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], "rb") as file:
            data = file.read()
    except OSError as error:
        print(f"{sys.argv[1]}: {error.strerror}", file=sys.stderr)
        return 1
    failures = Failures(data)
    for failure in failures:
        print(f"{sys.argv[1]}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
