#!/usr/bin/env python3
"""Draws the Tonquil generator icon and writes mainicon.ico, tonquil-48.png and tonquil-256.png.

The drawing is an italic "T" over an italic "G", black with a reddish fringe up and left and a
bluish fringe down and right of every stroke, on white. It is pure geometry in a 47 x 39 frame,
rasterised with exact horizontal coverage and vertical supersampling, so any size renders sharp.

Usage: make_icon.py [OUTPUT_DIR]   (default: the folder of this script)
"""

import math
import os
import struct
import sys
import zlib

kFrameWidth = 47
kFrameHeight = 39
kLargeScale = 5.3  # the frame fills 249 of 256 pixels, leaving a thin white margin

kWhite = (255, 255, 255)
kInk = (0, 0, 0)
kRedFringe = (232, 40, 48)
kBlueFringe = (32, 96, 240)

# How far the fringes stick out of the black, in frame pixels: one pixel sideways at the icon's
# own size, half a pixel up or down so the horizontal edges are fringed too.
kFringeShiftX = 1.0
kFringeShiftY = 0.5
kSlant = 0.22  # italic shear: frame pixels to the right per pixel of height
kBaseline = 34.0
kCapTop = 5.0
kMiddle = (kCapTop + kBaseline) / 2


def Slanted(points):
    """Shears about the middle height, so the slant keeps the letters centred in the frame."""
    return SameTurn([(x + kSlant * (kMiddle - y), y) for x, y in points])


def SameTurn(points):
    # Overlapping parts of a letter only add up under nonzero winding when they turn alike.
    pairs = zip(points, points[1:] + points[:1])
    doubledArea = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in pairs)
    return points if doubledArea > 0 else points[::-1]


def LetterT():
    left, right = 3.5, 26.5
    barBottom = kCapTop + 5.5
    stemLeft, stemRight = 11.5, 17.5
    return [
        Slanted(
            [
                (left, kCapTop),
                (right, kCapTop),
                (right, barBottom),
                (stemRight, barBottom),
                (stemRight, kBaseline),
                (stemLeft, kBaseline),
                (stemLeft, barBottom),
                (left, barBottom),
            ]
        )
    ]


def EllipseArc(cx, cy, rx, ry, fromDegrees, toDegrees, steps):
    points = []
    for i in range(steps + 1):
        angle = math.radians(fromDegrees + (toDegrees - fromDegrees) * i / steps)
        points.append((cx + rx * math.cos(angle), cy - ry * math.sin(angle)))
    return points


def LetterG():
    cx, cy = 30.5, kMiddle
    rx, ry = 11.5, (kBaseline - kCapTop) / 2
    # Vertical strokes heavier than the horizontal ones, as in a drawn capital.
    innerRx, innerRy = rx - 4.75, ry - 4.0
    opening = 40.0
    ring = EllipseArc(cx, cy, rx, ry, opening, 360.0, 96) + EllipseArc(
        cx, cy, innerRx, innerRy, 360.0, opening, 96
    )
    barBottom = cy + 4.0
    # The bar's outer end follows the bowl, so nothing sticks out of the curve.
    outerAtBarBottom = cx + rx * math.sqrt(1.0 - ((barBottom - cy) / ry) ** 2)
    bar = [(cx, cy), (cx + rx, cy), (outerAtBarBottom, barBottom), (cx, barBottom)]
    return [Slanted(ring), Slanted(bar)]


def Shifted(contours, dx, dy):
    return [[(x + dx, y + dy) for x, y in contour] for contour in contours]


def Layers():
    """Back to front: the T is drawn last, so its fringes outline it where it crosses the G."""
    layers = []
    for letter in (LetterG(), LetterT()):
        layers.append((Shifted(letter, -kFringeShiftX, -kFringeShiftY), kRedFringe))
        layers.append((Shifted(letter, kFringeShiftX, kFringeShiftY), kBlueFringe))
        layers.append((letter, kInk))
    return layers


def Coverage(contours, width, height, scale, offsetX, offsetY, subrows):
    """Fraction of each pixel inside the contours (nonzero winding), row-major."""
    edges = []
    for contour in contours:
        points = [(offsetX + x * scale, offsetY + y * scale) for x, y in contour]
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    coverage = [0.0] * (width * height)
    for row in range(height):
        accumulated = [0.0] * (width + 1)
        for sub in range(subrows):
            y = row + (sub + 0.5) / subrows
            crossings = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    crossings.append((x, 1 if y1 > y0 else -1))
            crossings.sort()
            winding = 0
            for (x, direction), (nextX, _) in zip(crossings, crossings[1:] + [(0.0, 0)]):
                winding += direction
                if winding != 0:
                    AddSpan(accumulated, x, nextX, width)
        base = row * width
        for column in range(width):
            coverage[base + column] = min(1.0, accumulated[column] / subrows)
    return coverage


def AddSpan(accumulated, start, stop, width):
    start = max(0.0, start)
    stop = min(float(width), stop)
    if stop <= start:
        return
    first, last = int(start), int(stop)
    if first == last:
        accumulated[first] += stop - start
        return
    accumulated[first] += first + 1 - start
    for column in range(first + 1, last):
        accumulated[column] += 1.0
    if last < width:
        accumulated[last] += stop - last


def Render(width, height, scale, offsetX, offsetY, subrows):
    """The drawing as rows of (r, g, b), the frame's (0, 0) at (offsetX, offsetY)."""
    pixels = [list(kWhite) for _ in range(width * height)]
    for contours, colour in Layers():
        coverage = Coverage(contours, width, height, scale, offsetX, offsetY, subrows)
        for pixel, alpha in zip(pixels, coverage):
            if alpha > 0.0:
                for channel in range(3):
                    pixel[channel] += (colour[channel] - pixel[channel]) * alpha
    rows = []
    for row in range(height):
        line = pixels[row * width : (row + 1) * width]
        rows.append([tuple(min(255, max(0, round(value))) for value in pixel) for pixel in line])
    return rows


def IconFile(rows):
    """One 24-bit image: a bottom-up DIB of doubled height, then an all-zero AND mask."""
    height, width = len(rows), len(rows[0])
    colourStride = (width * 3 + 3) & ~3
    maskStride = ((width + 31) // 32) * 4
    colourData = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        colourData += line + bytes(colourStride - len(line))
    maskData = bytes(maskStride * height)
    imageSize = len(colourData) + len(maskData)
    infoHeader = struct.pack(
        "<IiiHHIIiiII", 40, width, height * 2, 1, 24, 0, imageSize, 0, 0, 0, 0
    )
    image = infoHeader + colourData + maskData
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def PngFile(rows):
    height, width = len(rows), len(rows[0])

    def Chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter type None
        for pixel in row:
            raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + Chunk(b"IHDR", header)
        + Chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + Chunk(b"IEND", b"")
    )


def SquareRendering(side, scale, subrows):
    offsetX = (side - kFrameWidth * scale) / 2
    offsetY = (side - kFrameHeight * scale) / 2
    if scale == 1:
        # Whole-pixel offsets keep the small size identical to the icon's own pixels.
        offsetX, offsetY = math.floor(offsetX), math.floor(offsetY)
    return Render(side, side, scale, offsetX, offsetY, subrows)


def Write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def main():
    outputDir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    icon = Render(kFrameWidth, kFrameHeight, 1, 0, 0, 16)
    Write(os.path.join(outputDir, "mainicon.ico"), IconFile(icon))
    Write(os.path.join(outputDir, "tonquil-48.png"), PngFile(SquareRendering(48, 1, 16)))
    Write(os.path.join(outputDir, "tonquil-256.png"), PngFile(SquareRendering(256, kLargeScale, 8)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
