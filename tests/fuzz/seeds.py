#!/usr/bin/env python3
"""seeds.py CORPUS WORK: writes the parameter set, colour box and geometry
seeds into CORPUS, from the raw streams and ISO files that make-corpus.sh
left in WORK. Each target's input layout is described in its source
(tests/fuzz/targets)."""
import os
import struct
import sys

corpus, work = sys.argv[1], sys.argv[2]


def write(folder, name, data):
    with open(os.path.join(corpus, folder, name), "wb") as f:
        f.write(data)


def nal_units(stream):
    """The NAL units of an Annex B stream, without their start codes."""
    units, at = [], 0
    starts = []
    while True:
        at = stream.find(b"\0\0\1", at)
        if at < 0:
            break
        starts.append(at + 3)
        at += 3
    for i, start in enumerate(starts):
        end = starts[i + 1] - 3 if i + 1 < len(starts) else len(stream)
        units.append(stream[start:end].rstrip(b"\0"))
    return units


def boxes(data, begin, end, found):
    """Every box of the types wanted, by a walk into the containers."""
    containers = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"stsd"}
    entries = {b"avc1", b"avc3", b"hvc1", b"hev1", b"jpeg", b"png ", b"mp4v"}
    at = begin
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            return
        if kind in containers:
            boxes(data, at + 16 if kind == b"stsd" else at + 8, at + size, found)
        elif kind in entries:
            boxes(data, at + 8 + 78, at + size, found)
        else:
            found.append((kind, data[at + 8:at + size]))
        at += size


def read(name):
    with open(os.path.join(work, name), "rb") as f:
        return f.read()


# Parameter sets: the first byte chooses the reader (parameter_sets.cpp).
SPS, H264_USABILITY, HEVC_SPS, AVC_CONFIG, HEVC_CONFIG, H264_SETS, HEVC_SETS, MPEG4 = range(8)
for name in ("h264.h264", "h264-422.h264", "h264-lists.h264"):
    units = nal_units(read(name))
    stem = name.split(".")[0]
    for unit in units:
        if unit and unit[0] & 0x1F == 7:
            write("parameter_sets", stem + "-sps", bytes([SPS]) + unit)
            write("parameter_sets", stem + "-usability", bytes([H264_USABILITY]) + unit)
    sets = [u for u in units if u and u[0] & 0x1F in (7, 8)]
    write("parameter_sets", stem + "-annexb", bytes([H264_SETS]) + b"".join(b"\0\0\0\1" + u for u in sets))
    write("parameter_sets", stem + "-lengths",
          bytes([H264_SETS]) + b"".join(struct.pack(">H", len(u)) + u for u in sets))
for name in ("hevc.hevc", "hevc-lists.hevc"):
    units = nal_units(read(name))
    stem = name.split(".")[0]
    sets = [u for u in units if u and (u[0] >> 1) & 0x3F in (32, 33, 34)]
    for unit in sets:
        if (unit[0] >> 1) & 0x3F == 33:
            write("parameter_sets", stem + "-sps", bytes([HEVC_SPS]) + unit)
    write("parameter_sets", stem + "-annexb", bytes([HEVC_SETS]) + b"".join(b"\0\0\0\1" + u for u in sets))
    write("parameter_sets", stem + "-lengths",
          bytes([HEVC_SETS]) + b"".join(struct.pack(">H", len(u)) + u for u in sets))
for name in ("mpeg4.m4v", "mpeg4-8-9.m4v"):
    write("parameter_sets", name.split(".")[0] + "-vol", bytes([MPEG4]) + read(name)[:256])

# Decoder configurations and colour boxes as ISO files carry them.
colours = 0
for name in sorted(os.listdir(work)):
    if not name.endswith((".mp4", ".mov")):
        continue
    data = read(name)
    found = []
    boxes(data, 0, len(data), found)
    stem = name.rsplit(".", 1)[0]
    for kind, contents in found:
        if kind == b"avcC":
            write("parameter_sets", stem + "-avcC", bytes([AVC_CONFIG]) + contents)
        if kind == b"hvcC":
            write("parameter_sets", stem + "-hvcC", bytes([HEVC_CONFIG]) + contents)
        if kind == b"colr":
            write("colour", stem + "-colr", struct.pack("<i", 720) + contents)
            colours += 1

# Colour boxes of each kind: the first 4 bytes are the height (colour.cpp).
for name, height, contents in (
        ("nclx-bt709-full", 1080, b"nclx" + struct.pack(">HHHB", 1, 1, 1, 0x80)),
        ("nclx-bt601-limited", 480, b"nclx" + struct.pack(">HHHB", 6, 6, 6, 0)),
        ("nclx-bt2020", 2160, b"nclx" + struct.pack(">HHHB", 9, 16, 9, 0)),
        ("nclc-bt709", 720, b"nclc" + struct.pack(">HHH", 1, 1, 1)),
        ("prof", 576, b"prof" + b"\0" * 16),
        ("short", -1, b"ncl")):
    write("colour", name, struct.pack("<i", height) + contents)

# Geometry: format (0-3 YUV: I420, YV12, NV12, YUY2; 4 RGB; higher bits the
# stated colour), bit count, width, height, the graph's picture aspect, the
# header's pixel aspect, turn, kernel, sample length; then the sample's
# pattern (geometry.cpp).
I420, YV12, NV12, YUY2, RGB = range(5)


def i420_bytes(w, h):
    row = (w + 3) & ~3
    chroma = ((w + 1) // 2 + 3) & ~3
    return row * h + 2 * chroma * ((h + 1) // 2)


for name, fmt, bits, w, h, picture, pixels, turn, length in (
        ("rgb24-322x240", RGB, 24, 322, 240, (0, 0), (0, 0), 0, ((322 * 3 + 3) & ~3) * 240),
        ("rgb24-top-down", RGB, 24, 160, -120, (0, 0), (0, 0), 0, 160 * 3 * 120),
        ("rgb32-1920x1080", RGB, 32, 1920, 1080, (16, 9), (0, 0), 0, 1920 * 4 * 1080),
        ("rgb24-short", RGB, 24, 640, 480, (0, 0), (0, 0), 0, 1000),
        ("i420-322x240", I420, 12, 322, 240, (0, 0), (0, 0), 0, i420_bytes(322, 240)),
        ("i420-tight", I420, 12, 320, 240, (0, 0), (0, 0), 0, 320 * 240 * 3 // 2),
        ("yv12-anamorphic", YV12 | 0x10 | 0x40, 12, 720, 576, (0, 0), (64, 45), 1, i420_bytes(720, 576)),
        ("nv12-turned", NV12 | 0x20 | 0x08, 12, 1280, 720, (0, 0), (0, 0), 3, 1280 * 720 * 3 // 2),
        ("yuy2-half", YUY2, 16, 854, 480, (4, 3), (0, 0), 2, 854 * 2 * 480),
        ("i420-odd", I420, 12, 17, 9, (0, 0), (3, 1), 1, i420_bytes(17, 9)),
        ("rgb24-lowest-height", RGB, 24, 16, -2 ** 31, (0, 0), (0, 0), 0, 64)):
    for kernel in (0, 3):
        header = struct.pack("<BHiiIIIIBBI", fmt, bits, w, h, picture[0], picture[1], pixels[0], pixels[1], turn,
                             kernel, length)
        write("geometry", f"{name}-k{kernel}", header + bytes(range(0, 256, 7)))

# Script numbers: seconds, a duration, a time, two 32-bit terms
# (script_numbers.cpp).
for name, seconds, duration, time, origin, extent in (
        ("seek-inside", 12.9, 40 * 10 ** 7, 129 * 10 ** 6, 100, 200),
        ("seek-past-end", 1e300, 40 * 10 ** 7, 2 ** 63 - 1, 2 ** 31 - 1, 1),
        ("seek-before-start", -5.0, -1, -(2 ** 63), -(2 ** 31), -1),
        ("seek-nan", float("nan"), 0, 0, 0, 0),
        ("seek-infinity", float("inf"), 10, 1, 0, 0)):
    write("script_numbers", name, struct.pack("<dqqii", seconds, duration, time, origin, extent))

# Script paths: whether names exist, a name Win32 gives (a count of UTF-16
# units, then the units), then a script's text (script_path.cpp).


def name_field(text):
    units = text.encode("utf-16-le")
    return struct.pack("<H", len(units) // 2) + units


for name, exists, given, text in (
        ("ascii", 1, "clip.mp4", b"media/clip.mp4"),
        ("utf8-existing", 1, "\u00e9t\u00e9.mp4", "v\u00eddeo/\u00e9t\u00e9.mp4".encode()),
        ("utf8-missing", 0, "\U0001f3ac.mp4", "\U0001f3ac/clip.mp4".encode()),
        ("ansi", 0, "caf\u00e9", "caf\u00e9\u20ac.avi".encode("cp1252")),
        ("invalid-utf8", 1, "x", b"\xc3\x28\xed\xa0\x80\xf8\x88\x80\x80\x80.mkv"),
        ("longest", 1, "n" * 259, b"a" * 259),
        ("too-long", 1, "n" * 261, b"a" * 260),
        ("longest-utf8", 1, "\u4e2d" * 259, "\u4e2d".encode() * 259),
        ("emoji-too-long", 1, "\U0001f3ac" * 130, "\U0001f3ac".encode() * 130)):
    write("script_path", name, bytes([exists]) + name_field(given) + text)
