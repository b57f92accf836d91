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



# Parameter sets with what the encoders above never write: explicit scaling
# lists, picture order type 1, HEVC sub-layers, PCM, predicted and long-term
# reference picture sets, an extended sample aspect (64:45) with a colour
# description; an MPEG-4 part 2 layer header with an extended aspect.
class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]

    def ue(self, value):
        value += 1
        self.put(0, value.bit_length() - 1)
        self.put(value, value.bit_length())

    def se(self, value):
        self.ue(2 * value - 1 if value > 0 else -2 * value)

    def usability(self):
        self.put(1, 1)  # aspect_ratio_info_present_flag
        self.put(255, 8)
        self.put(64, 16)
        self.put(45, 16)
        self.put(0b11, 2)  # overscan present, appropriate
        self.put(1, 1)  # video_signal_type_present_flag
        self.put(5, 3)
        self.put(1, 1)  # full range
        self.put(1, 1)  # colour_description_present_flag
        self.put(0x0101, 16)
        self.put(1, 8)  # BT.709

    def rbsp(self):
        bits = self.bits + [1] + [0] * ((7 - len(self.bits)) % 8)
        raw = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
        # Emulation prevention: no two zero bytes before a byte up to 3.
        out, zeros = bytearray(), 0
        for byte in raw:
            if zeros >= 2 and byte <= 3:
                out.append(3)
                zeros = 0
            out.append(byte)
            zeros = zeros + 1 if byte == 0 else 0
        return bytes(out)


h264 = Bits()
h264.put(244, 8)  # High 4:4:4 Predictive: the chroma fields follow
h264.put(0, 8)
h264.put(30, 8)
h264.ue(0)
h264.ue(3)  # chroma_format_idc
h264.put(0, 1)  # separate_colour_plane_flag
h264.ue(0)
h264.ue(0)
h264.put(0, 1)
h264.put(1, 1)  # seq_scaling_matrix_present_flag: twelve lists
for i in range(12):
    h264.put(1 if i in (0, 6) else 0, 1)
    if i == 0:
        for _ in range(16):
            h264.se(0)
    if i == 6:
        h264.se(-8)  # next 0: the rest of the list repeats
h264.ue(0)
h264.ue(1)  # pic_order_cnt_type 1
h264.put(0, 1)
h264.se(-1)
h264.se(1)
h264.ue(2)
h264.se(1)
h264.se(2)
h264.ue(1)
h264.put(0, 1)
h264.ue(10)  # 176 wide
h264.ue(8)  # 144 high
h264.put(1, 1)  # frame_mbs_only_flag
h264.put(1, 1)
h264.put(1, 1)  # frame_cropping_flag
for edge in (0, 1, 0, 1):
    h264.ue(edge)
h264.put(1, 1)  # vui_parameters_present_flag
h264.usability()
crafted_h264 = b"\x67" + h264.rbsp()
write("parameter_sets", "crafted-h264-sps", bytes([SPS]) + crafted_h264)
write("parameter_sets", "crafted-h264-avcC",
      bytes([AVC_CONFIG]) + b"\x01\xf4\x00\x1e\xff\xe1" + struct.pack(">H", len(crafted_h264)) + crafted_h264)

hevc = Bits()
hevc.put(0, 4)
hevc.put(2, 3)  # sps_max_sub_layers_minus1
hevc.put(1, 1)
hevc.put(0, 96)
hevc.put(0b1111, 4)  # each sub-layer's profile and level present
hevc.put(0, 12)
hevc.put(0, 2 * 96)
hevc.ue(0)
hevc.ue(3)  # chroma_format_idc
hevc.put(0, 1)
hevc.ue(176)
hevc.ue(144)
hevc.put(1, 1)  # conformance_window_flag
for edge in (0, 1, 0, 1):
    hevc.ue(edge)
hevc.ue(0)
hevc.ue(0)
hevc.ue(4)  # 8 bits of picture order
hevc.put(1, 1)  # sps_sub_layer_ordering_info_present_flag
for _ in range(9):
    hevc.ue(1)
for value in (0, 1, 0, 1, 0, 0):
    hevc.ue(value)
hevc.put(0b11, 2)  # scaling lists enabled, their data present
for size_id in range(4):
    for matrix_id in range(0, 6, 3 if size_id == 3 else 1):
        explicit = matrix_id == 0 and size_id in (0, 2)
        hevc.put(1 if explicit else 0, 1)
        if not explicit:
            hevc.ue(0)
            continue
        if size_id > 1:
            hevc.se(8)
        for _ in range(16 if size_id == 0 else 64):
            hevc.se(1)
hevc.put(0, 2)
hevc.put(1, 1)  # pcm_enabled_flag
hevc.put(0x77, 8)
hevc.ue(0)
hevc.ue(0)
hevc.put(0, 1)
hevc.ue(2)  # two short-term reference picture sets
hevc.ue(1)  # the first: one before, one after
hevc.ue(1)
hevc.ue(0)
hevc.put(1, 1)
hevc.ue(0)
hevc.put(1, 1)
hevc.put(1, 1)  # the second, predicted from the first
hevc.put(0, 1)
hevc.ue(0)
hevc.put(1, 1)
hevc.put(0b01, 2)
hevc.put(0b00, 2)
hevc.put(1, 1)  # long_term_ref_pics_present_flag
hevc.ue(1)
hevc.put(0, 9)
hevc.put(0, 2)
hevc.put(1, 1)  # vui_parameters_present_flag
hevc.usability()
crafted_hevc = b"\x42\x01" + hevc.rbsp()
write("parameter_sets", "crafted-hevc-sps", bytes([HEVC_SPS]) + crafted_hevc)
write("parameter_sets", "crafted-hevc-hvcC", bytes([HEVC_CONFIG]) + b"\x01" + b"\0" * 21 + b"\x01" +
      b"\x21" + struct.pack(">HH", 1, len(crafted_hevc)) + crafted_hevc)

vol = Bits()
vol.put(0, 9)
vol.put(1, 1)  # is_object_layer_identifier
vol.put(0, 7)
vol.put(15, 4)  # aspect_ratio_info: extended
vol.put(64, 8)
vol.put(45, 8)
write("parameter_sets", "crafted-mpeg4-vol", bytes([MPEG4]) + b"\0\0\x01\x20" + vol.rbsp())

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
