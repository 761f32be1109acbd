"""What a screenshot of the page shows, read without an image library: a PNG decoder for the
8-bit RGB(A) pictures Chromium writes, and the counts the page cases check."""

import json
import os
import struct
import zlib


def decode_png(data):
    """(width, height, rows of (r, g, b) tuples)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB or RGBA"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def character_colours(content):
    """The colours a runner's body can have: every skin's material and the bots' random ones."""
    with open(os.path.join(content, "materials.json")) as f:
        materials = {m["name"]: m["color"] for m in json.load(f)["materials"]}
    names = [n for n in materials if n.startswith("Skin") or n.startswith("Patchwork")]
    colours = [tuple(int(materials[n][i:i + 2], 16) for i in (1, 3, 5)) for n in names]
    # A grey (the patchwork's base) is the sky's and the floor's colour too: only the vivid ones tell.
    return [c for c in colours if saturation(c) >= 0.4]


def saturation(c):
    return (max(c) - min(c)) / max(1, max(c))


def matches(pixel, colour):
    """The pixel is the colour under some light: a scaled copy of it, near enough."""
    if saturation(pixel) < 0.3:
        return False
    dot = sum(a * b for a, b in zip(pixel, colour))
    scale = dot / max(1, sum(b * b for b in colour))
    if not 0.45 <= scale <= 1.35:
        return False
    return sum((a - scale * b) ** 2 for a, b in zip(pixel, colour)) < 3 * 24 ** 2


def runner_blobs(picture, colours, step=2):
    """Patches of one runner colour, the size a character on screen has, sampled every `step` pixels.
    Long flat patches (a ramp, a button with text) are not characters and are left out."""
    width, height, rows = picture
    w, h = width // step, height // step
    label = [[-1] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            p = rows[y * step][x * step]
            for i, c in enumerate(colours):
                if matches(p, c):
                    label[y][x] = i
                    break
    seen = [[False] * w for _ in range(h)]
    blobs = []
    for y in range(h):
        for x in range(w):
            if label[y][x] < 0 or seen[y][x]:
                continue
            colour, stack, cells = label[y][x], [(x, y)], []
            seen[y][x] = True
            while stack:
                cx, cy = stack.pop()
                cells.append((cx, cy))
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < w and 0 <= ny < h and not seen[ny][nx] and label[ny][nx] == colour:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            xs, ys = [c[0] for c in cells], [c[1] for c in cells]
            bw, bh = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
            if len(cells) * step * step >= 150 and bh * step >= 14 and bw <= 2.2 * bh:
                blobs.append((colour, min(xs) * step, min(ys) * step, bw * step, bh * step))
    return blobs


def share_near(picture, colours, step=4, tolerance=30):
    """The share of the picture within `tolerance` of one of the colours (the course's floors)."""
    width, height, rows = picture
    hit = total = 0
    for y in range(0, height, step):
        for x in range(0, width, step):
            total += 1
            p = rows[y][x]
            hit += any(max(abs(a - b) for a, b in zip(p, c)) <= tolerance for c in colours)
    return hit / total
