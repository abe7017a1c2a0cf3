#!/usr/bin/env python3
"""Draws examples/sample.png: a shaded ball on a floor, lit from the upper left.

Standard library only, so the sample can be made again anywhere: python3 make_sample.py
"""
import math
import struct
import zlib

WIDTH, HEIGHT = 128, 96
SAMPLES = 3  # per axis, for smooth edges


def shade(x, y):
    """The colour of one point of the scene, each channel 0.0 to 1.0."""
    cx, cy, radius = 60.0, 44.0, 30.0
    light = (-0.55, -0.6, 0.58)
    # Floor below the horizon, sky above, both as soft gradients.
    horizon = 62.0
    if y > horizon:
        depth = (y - horizon) / (HEIGHT - horizon)
        colour = [0.45 + 0.4 * depth, 0.35 + 0.3 * depth, 0.25 + 0.2 * depth]
        # The ball's shadow, an ellipse on the floor offset away from the light.
        sx, sy = (x - cx - 14) / 34.0, (y - 78.0) / 9.0
        d = sx * sx + sy * sy
        if d < 1.0:
            colour = [c * (0.45 + 0.55 * d) for c in colour]
    else:
        t = y / horizon
        colour = [0.95 - 0.35 * t, 0.97 - 0.3 * t, 1.0 - 0.15 * t]
    dx, dy = (x - cx) / radius, (y - cy) / radius
    r2 = dx * dx + dy * dy
    if r2 < 1.0:
        dz = math.sqrt(1.0 - r2)
        diffuse = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
        highlight = max(0.0, diffuse) ** 24
        base = (0.85, 0.25, 0.2)
        colour = [min(1.0, 0.08 + b * diffuse * 0.95 + highlight * 0.9) for b in base]
    return colour


def render():
    rows = []
    for py in range(HEIGHT):
        row = bytearray([0])  # PNG filter type: none
        for px in range(WIDTH):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    acc = [a + v for a, v in zip(acc, c)]
            row += bytes(round(255 * a / SAMPLES**2) for a in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    png += chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b"")
    with open("sample.png", "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
