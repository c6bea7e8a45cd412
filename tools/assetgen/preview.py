#!/usr/bin/env python3
"""Turns generated data files into PNG pictures for a look: 8-bit menu
bitmaps, 16-bit targa, texture bitmaps, PPM and sprite banks (a contact sheet
of their images). Usage: preview.py FILE OUT.png [palette-bitmap for .dpx]"""
import struct
import sys
import zlib


def png(path, w, h, rows):
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def read_bmp(d, top_first):
    w, h, bits = struct.unpack_from("<iiH", d, 18)[0], struct.unpack_from("<i", d, 22)[0], struct.unpack_from("<H", d, 28)[0]
    off = struct.unpack_from("<I", d, 10)[0]
    rows = []
    if bits == 8:
        pal = [(d[54 + 4 * i + 2], d[54 + 4 * i + 1], d[54 + 4 * i]) for i in range(256)]
        stride = (w + 3) & ~3
        for y in range(h):
            r = d[off + y * stride: off + y * stride + w]
            rows.append([c for p in r for c in pal[p]])
    else:
        stride = (w * 3 + 3) & ~3
        for y in range(h):
            r = d[off + y * stride: off + y * stride + 3 * w]
            rows.append([r[i + k] for i in range(0, 3 * w, 3) for k in (2, 1, 0)])
    if not top_first:
        rows.reverse()
    return w, h, rows, (pal if bits == 8 else None)


def read_tga(d):
    w, h = struct.unpack_from("<HH", d, 12)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            v = struct.unpack_from("<H", d, 18 + 2 * (y * w + x))[0]
            row += [((v >> 10) & 31) * 255 // 31, ((v >> 5) & 31) * 255 // 31, (v & 31) * 255 // 31]
        rows.append(row)
    return w, h, rows


def read_dpx(d, pal):
    n = struct.unpack_from("<H", d, 768)[0]
    p = 770
    images = []
    for _ in range(n):
        assert d[p] == 0
        w, h = struct.unpack_from("<HH", d, p + 1)
        p += 5
        px = []
        while len(px) < w * h:
            b = d[p]
            if b == 1:
                px += [d[p + 3]] * (d[p + 1] + 256 * d[p + 2]); p += 4
            elif b <= 205:
                px += [d[p + 1]] * b; p += 2
            else:
                k = b - 205; px += list(d[p + 1:p + 1 + k]); p += 1 + k
        images.append((w, h, px))
    return images


def main():
    src, out = sys.argv[1], sys.argv[2]
    d = open(src, "rb").read()
    low = src.lower()
    if low.endswith(".tga"):
        w, h, rows = read_tga(d)
    elif low.endswith(".bmp"):
        top_first = "/menu/" in src.replace("\\", "/")
        w, h, rows, _ = read_bmp(d, top_first)
    elif low.endswith(".ppm"):
        parts = d.split(b"\n", 3)
        w, h = map(int, parts[1].split())
        body = parts[3]
        rows = [list(body[y * w * 3:(y + 1) * w * 3]) for y in range(h)]
    elif low.endswith(".dpx"):
        pal = read_bmp(open(sys.argv[3], "rb").read(), True)[3]
        images = read_dpx(d, pal)
        w = 640
        layout, x, y, lh = [], 0, 0, 0
        for (iw, ih, px) in images:
            if x + iw > w:
                x, y, lh = 0, y + lh + 2, 0
            layout.append((x, y)); x += iw + 2; lh = max(lh, ih)
        h = y + lh
        rows = [[40, 0, 40] * w for _ in range(h)]
        for (iw, ih, px), (ox, oy) in zip(images, layout):
            for j in range(ih):
                for i in range(iw):
                    v = px[j * iw + i]
                    if v:
                        rows[oy + j][3 * (ox + i):3 * (ox + i) + 3] = pal[v]
    else:
        sys.exit("unknown file type")
    png(out, w, h, rows)


main()
