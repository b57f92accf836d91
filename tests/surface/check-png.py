#!/usr/bin/env python3
"""check-png.py DIR: every NAME.pixels in DIR lists the size of NAME.png and
pixels of it ("x y r g b a" per line, after a "width height" line). Each PNG
must be a valid 8-bit RGBA file (chunk CRCs, zlib stream and its Adler-32)
whose pixels are those; ffmpeg must decode it to the same bytes."""
import glob
import os
import struct
import subprocess
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def decode(path):
    """Width, height and the RGBA bytes, rows top first."""
    data = open(path, "rb").read()
    assert data[:8] == SIGNATURE, "no PNG signature"
    offset, chunks = 8, []
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        (crc,) = struct.unpack(">I", data[offset + 8 + length:offset + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC on {kind}"
        chunks.append((kind, body))
        offset += 12 + length
    kinds = [kind for kind, _ in chunks]
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND", kinds
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, colour, compression, filtering, interlace) == (8, 6, 0, 0, 0), "not 8-bit RGBA"
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * 4
    assert len(raw) == height * (stride + 1), "wrong amount of image data"
    pixels, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up_left = previous[i - 4] if i >= 4 else 0
            guess = [0, left, previous[i], (left + previous[i]) // 2, paeth(left, previous[i], up_left)][kind]
            line[i] = (line[i] + guess) & 0xFF
        pixels += line
        previous = line
    return width, height, bytes(pixels)


def check(png, listing):
    width, height, pixels = decode(png)
    lines = open(listing).read().split("\n")
    expected_size = tuple(int(v) for v in lines[0].split())
    assert (width, height) == expected_size, f"size {width}x{height}, listed {expected_size}"
    probes = 0
    for line in lines[1:]:
        if not line:
            continue
        x, y, *rgba = (int(v) for v in line.split())
        at = (y * width + x) * 4
        assert list(pixels[at:at + 4]) == rgba, f"pixel {x},{y}: {list(pixels[at:at + 4])}, listed {rgba}"
        probes += 1
    by_ffmpeg = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", png, "-f", "rawvideo",
                                "-pix_fmt", "rgba", "-"], check=True, capture_output=True).stdout
    assert by_ffmpeg == pixels, "ffmpeg decodes other pixels"
    return f"{os.path.basename(png)}: {width}x{height}, {probes} pixels as listed"


def main():
    listings = sorted(glob.glob(os.path.join(sys.argv[1], "*.pixels")))
    assert listings, "no .pixels files"
    failed = False
    for listing in listings:
        png = listing[:-len(".pixels")] + ".png"
        try:
            print(check(png, listing))
        except (AssertionError, OSError, zlib.error, subprocess.CalledProcessError) as problem:
            print(f"{os.path.basename(png)}: {problem}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
