#!/usr/bin/env bash
# make-corpus.sh: makes the fuzz targets' seed corpus (tests/fuzz/corpus)
# again, from small files of several muxers: ffmpeg's, GStreamer's
# (gst-launch-1.0) and mkvmerge's, phone-like MP4s (turned, HEVC with colour)
# among them; each kept only up to the bytes its header reader needs. Then
# the parameter sets and colour boxes taken from those streams, and
# geometry cases. Needs ffmpeg, gst-launch-1.0 with the good, bad and ugly
# sets, mkvmerge (mkvtoolnix) and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -v error -y -nostdin "$@"; }
gst() { gst-launch-1.0 -q "$@" >/dev/null; }
# A few frames of a test picture at a size.
src() { printf 'testsrc=s=%s:r=25' "$1"; }
sound() { printf 'sine=f=440:r=44100:d=0.2'; }

rm -rf "$corpus"
mkdir -p "$corpus"/{iso,matroska,avi,flv,transport_stream,parameter_sets,colour,geometry,script_numbers,script_path}
cd "$corpus"

# ISO: ffmpeg's MP4, MOV, 3GP and fragmented MP4, index before and after
# the media; a turned phone clip, pixels of another shape, edit lists,
# HEVC with a colour box, JPEG and PNG in MOV.
ff -f lavfi -i "$(src 160x120)" -f lavfi -i "$(sound)" -frames:v 3 -c:v libx264 -c:a aac iso/h264-aac.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 3 -c:v libx264 -movflags +faststart iso/h264-faststart.mp4
ff -f lavfi -i "$(src 162x120)" -frames:v 3 -c:v libx264 -metadata:s:v rotate=90 iso/h264-turned.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 3 -c:v libx264 -metadata:s:v rotate=180 -movflags +faststart iso/h264-half.mov
ff -f lavfi -i "$(src 176x144)" -frames:v 3 -c:v libx264 -aspect 16:9 iso/h264-pasp.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 3 -c:v libx265 -x265-params log-level=error -tag:v hvc1 \
   -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range pc iso/hevc-colr.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 3 -c:v libx265 -x265-params log-level=error iso/hevc-hev1.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v mjpeg -movflags +faststart iso/mjpeg.mov
ff -f lavfi -i "$(src 96x64)" -frames:v 2 -c:v png iso/png.mov
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v mpeg4 iso/mpeg4.3gp
ff -f lavfi -i "$(src 160x120)" -f lavfi -i "$(sound)" -frames:v 6 -c:v libx264 -c:a aac \
   -movflags frag_keyframe+empty_moov -g 2 iso/h264-fragmented.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 6 -c:v libx264 -movflags frag_keyframe+empty_moov+default_base_moof -g 2 \
   iso/h264-fragmented-cmaf.mp4
ff -f lavfi -i "$(src 160x120)" -f lavfi -i "$(sound)" -frames:v 3 -c:v libx264 -c:a aac \
   -output_ts_offset 1 -movflags +faststart iso/h264-edit.mp4
ff -f lavfi -i "$(src 160x120)" -frames:v 3 -c:v libx264 -color_primaries bt709 -color_trc bt709 -colorspace bt709 \
   iso/h264-colour.mov
# GStreamer's MP4 and QuickTime muxers.
gst videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120 ! x264enc ! mp4mux ! filesink location=iso/gst-h264.mp4
gst videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120 ! x264enc ! mp4mux faststart=true \
  ! filesink location=iso/gst-h264-faststart.mp4
gst videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120,pixel-aspect-ratio=4/3 ! jpegenc ! qtmux faststart=true \
  ! filesink location=iso/gst-jpeg-pasp.mov
gst videotestsrc num-buffers=4 ! video/x-raw,width=160,height=120 ! x264enc key-int-max=2 \
  ! mp4mux fragment-duration=40 ! filesink location=iso/gst-fragmented.mp4
gst videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120 ! x265enc ! h265parse ! mp4mux \
  ! filesink location=iso/gst-hevc.mp4
# Cut short, as an interrupted download leaves a file.
head -c 600 iso/h264-faststart.mp4 > iso/cut-index.mp4
# A width the stream's parameter set does not confirm (the sample entry's,
# 24 bytes into its payload, made 176), and the entry renamed "H264".
stsd=$(grep -obUa stsd iso/h264-faststart.mp4 | head -n 1 | cut -d: -f1)
entry=$((stsd + $(tail -c +"$((stsd + 1))" iso/h264-faststart.mp4 | grep -obUa avc1 | head -n 1 | cut -d: -f1)))
cp iso/h264-faststart.mp4 iso/told-176.mp4
printf '\x00\xb0' | dd of=iso/told-176.mp4 bs=1 seek=$((entry + 28)) conv=notrunc status=none
cp iso/h264-faststart.mp4 iso/named-H264.mp4
printf 'H264' | dd of=iso/named-H264.mp4 bs=1 seek="$entry" conv=notrunc status=none
# Zero bytes, as a download whose space was never written leaves a file,
# and zeros with a byte past the first block.
head -c 200 /dev/zero > iso/zero-filled
{ head -c 4200 /dev/zero; printf '\001'; } > iso/zeros-then-a-byte

# Matroska and WebM: ffmpeg's, GStreamer's and mkvmerge's.
ff -f lavfi -i "$(src 162x120)" -f lavfi -i "$(sound)" -frames:v 3 -c:v libx264 -c:a aac -aspect 16:9 \
   matroska/h264-display.mkv
ff -f lavfi -i "$(src 160x120)" -frames:v 3 -c:v libx265 -x265-params log-level=error -color_primaries bt709 \
   -color_trc bt709 -colorspace bt709 -color_range tv matroska/hevc-colour.mkv
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v libvpx -colorspace bt709 matroska/vp8.webm
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v mjpeg matroska/mjpeg.mkv
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v mpeg4 -vtag XVID matroska/vfw-xvid.mkv
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v rawvideo -pix_fmt bgr24 -allow_raw_vfw 1 matroska/vfw-rgb.mkv
gst videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120 ! x264enc ! h264parse ! matroskamux \
  ! filesink location=matroska/gst-h264.mkv
gst videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120 ! vp8enc ! webmmux ! filesink location=matroska/gst-vp8.webm
gst videotestsrc is-live=true num-buffers=3 ! video/x-raw,width=160,height=120 ! x264enc ! h264parse \
  ! matroskamux streamable=true ! filesink location=matroska/gst-live.mkv
mkvmerge -q -o matroska/mkvmerge-h264.mkv iso/h264-aac.mp4
mkvmerge -q -o matroska/mkvmerge-hevc.mkv --aspect-ratio 0:16/9 iso/hevc-colr.mp4
# Headers only, as a download cut before the first cluster leaves it.
head -c 400 matroska/h264-display.mkv > matroska/cut-headers.mkv

# AVI: ffmpeg's (MPEG-4 part 2 with and without video properties, as Xvid
# and DivX; H.264, JPEG, raw RGB) and GStreamer's.
ff -f lavfi -i "$(src 176x144)" -frames:v 2 -c:v mpeg4 -vtag XVID -aspect 16:9 avi/xvid-vprp.avi
ff -f lavfi -i "$(src 176x144)" -frames:v 2 -c:v mpeg4 -vtag DX50 -aspect 16:9 -bitexact avi/divx.avi
ff -f lavfi -i "$(src 160x120)" -f lavfi -i "$(sound)" -frames:v 2 -c:v libx264 -c:a libmp3lame avi/h264-mp3.avi
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v mjpeg avi/mjpeg.avi
ff -f lavfi -i "$(src 32x24)" -frames:v 2 -c:v rawvideo -pix_fmt bgr24 avi/rgb.avi
gst videotestsrc num-buffers=2 ! video/x-raw,width=160,height=120,pixel-aspect-ratio=16/15 ! avenc_mpeg4 ! avimux \
  ! filesink location=avi/gst-mpeg4.avi
gst videotestsrc num-buffers=2 ! video/x-raw,width=160,height=120 ! x264enc ! avimux ! filesink location=avi/gst-h264.avi

# FLV: ffmpeg's and GStreamer's, with and without sound before the video.
ff -f lavfi -i "$(src 162x120)" -f lavfi -i "$(sound)" -frames:v 2 -c:v libx264 -c:a aac -aspect 4:3 flv/h264-aac.flv
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v libx264 -x264-params cqm=jvt flv/h264-matrices.flv
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v flv1 flv/sorenson.flv
gst videotestsrc num-buffers=2 ! video/x-raw,width=160,height=120 ! x264enc ! h264parse ! flvmux \
  ! filesink location=flv/gst-h264.flv

# Transport streams: 188-byte packets, and 192 with a time code before
# each (M2TS, as cameras write them).
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v libx264 transport_stream/h264.ts
ff -f lavfi -i "$(src 160x120)" -frames:v 2 -c:v libx264 -mpegts_m2ts_mode 1 transport_stream/h264.m2ts
gst videotestsrc num-buffers=2 ! video/x-raw,width=160,height=120 ! x264enc ! mpegtsmux \
  ! filesink location=transport_stream/gst-h264.ts

# Xvid without video properties, as older muxers wrote it: the aspect only
# in the stream's video object layer header.
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(d.replace(b"vprp", b"JUNK"))' \
  avi/xvid-vprp.avi avi/xvid.avi
# Whole, for their decoder configurations and colour boxes (below).
cp iso/*.mp4 iso/*.mov "$work"
# The readers need the headers only: a file is kept up to 8 KiB, and a
# transport stream up to its first few packets.
for file in iso/* matroska/* avi/* flv/*; do
  truncate -s "<8192" "$file"
done
for file in transport_stream/*; do truncate -s "<1024" "$file"; done

# Parameter sets, colour boxes and geometry, taken from the files above
# and from raw streams.
cd "$work"
ff -f lavfi -i "$(src 176x144)" -frames:v 1 -c:v libx264 -aspect 16:9 -colorspace bt709 -color_range pc h264.h264
ff -f lavfi -i "$(src 160x120)" -frames:v 1 -c:v libx264 -x264-params cqm=jvt -flags +ildct -pix_fmt yuv422p \
   h264-422.h264
ff -f lavfi -i "$(src 176x144)" -frames:v 1 -c:v libx265 -x265-params log-level=error -aspect 16:9 -colorspace bt709 \
   hevc.hevc
ff -f lavfi -i "$(src 176x144)" -frames:v 1 -c:v libx264 -x264-params "cqm4iy=$(seq -s, 10 25)" h264-lists.h264
ff -f lavfi -i "$(src 176x144)" -frames:v 3 -c:v libx265 \
   -x265-params log-level=error:scaling-list=default:temporal-layers=3 hevc-lists.hevc
ff -f lavfi -i "$(src 176x144)" -frames:v 1 -c:v mpeg4 -aspect 16:9 -f m4v mpeg4.m4v
ff -f lavfi -i "$(src 176x144)" -frames:v 1 -c:v mpeg4 -vtag XVID -aspect 4:3 -f m4v mpeg4-8-9.m4v
python3 "$here/seeds.py" "$corpus" .
echo "corpus: $(find "$corpus" -type f | wc -l) files, $(du -sk "$corpus" | cut -f1) KiB"
