#!/usr/bin/env bash
# make-media.sh DIR: makes the player tests' media in DIR, once. Pictures are
# known patterns so that drawn pixels can be compared: raw BGR files give the
# exact colours, compressed ones the same colours within the codec's slack.
set -euo pipefail
dir=$1
# Made again whenever this script changes.
stamp=$(sha1sum < "$0")
[ "$(cat "$dir/.complete" 2>/dev/null)" = "$stamp" ] && exit 0
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

ff() { ffmpeg -v error -y -nostdin "$@"; }
# Four solid quadrants, clockwise from the top left: red, lime, white, blue.
quadrants() {
  local w=$1 h=$2 hw=$(($1 / 2)) hh=$(($2 / 2))
  printf 'color=c=black:s=%sx%s:r=%s,format=bgr24' "$w" "$h" "$3"
  printf ',drawbox=x=0:y=0:w=%s:h=%s:color=red:t=fill' "$hw" "$hh"
  printf ',drawbox=x=%s:y=0:w=%s:h=%s:color=lime:t=fill' "$hw" "$((w - hw))" "$hh"
  printf ',drawbox=x=0:y=%s:w=%s:h=%s:color=blue:t=fill' "$hh" "$hw" "$((h - hh))"
  printf ',drawbox=x=%s:y=%s:w=%s:h=%s:color=white:t=fill' "$hw" "$hh" "$((w - hw))" "$((h - hh))"
}
tone() { printf 'sine=f=440:r=44100:d=%s' "$1"; }

# Raw BGR video, exact pixels; widths with and without DIB row padding.
for size in 322x240 640x480 854x480; do
  ff -f lavfi -i "$(quadrants "${size%x*}" "${size#*x}" 5)" -t 2 -c:v rawvideo -pix_fmt bgr24 "quadrants-$size.avi"
done
ff -f lavfi -i "$(quadrants 1920 1080 1)" -t 2 -c:v rawvideo -pix_fmt bgr24 quadrants-1920x1080.avi

# Video with sound in the usual containers, 4 seconds.
pattern=$(quadrants 320 240 25)
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v mpeg4 -q:v 2 -c:a libmp3lame clip.avi
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p -c:a aac clip.mp4
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p -c:a aac clip.mkv
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libvpx -b:v 500k -c:a libvorbis clip.webm
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libvpx-vp9 -deadline realtime -b:v 300k -c:a libopus \
   clip-vp9.webm
ff -f lavfi -i "$pattern" -t 4 -c:v mpeg4 -q:v 2 silent.avi
# H.264 reaches the grabber as I420: chroma rows padded (322 and 854 wide),
# and larger than the texture. Untagged streams are decoded as BT.601 up to
# 576 rows and BT.709 above, so the 720p one is encoded as BT.709.
for size in 322x240 854x480; do
  ff -f lavfi -i "$(quadrants "${size%x*}" "${size#*x}" 5)" -t 1 -c:v libx264 -pix_fmt yuv420p "quadrants-$size.mp4"
done
ff -f lavfi -i "$(quadrants 1280 720 5),scale=out_color_matrix=bt709,format=yuv420p" -t 1 -c:v libx264 -pix_fmt yuv420p \
   quadrants-1280x720.mp4

# Picture sizes of common video, two seconds with sound: H.264 at widths that
# are and are not a multiple of 16 (refused where GStreamer's libav plugin
# races, Wine 10's here), and HEVC and Matroska beside them.
# Untagged, so encoded as the player decodes them (BT.709 above 576 rows).
for size in 322x240 720x480 720x576 854x480 1280x720 1366x768 1440x1080 1916x1080; do
  matrix=bt601
  [ "${size#*x}" -le 576 ] || matrix=bt709
  ff -f lavfi -i "$(quadrants "${size%x*}" "${size#*x}" 25),scale=out_color_matrix=$matrix,format=yuv420p" \
     -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac "size-$size.mp4"
done
ff -f lavfi -i "$(quadrants 854 480 25)" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac \
   size-854x480.mkv
# Headers that do not tell the truth about the width: the 854-wide MP4's
# sample entry saying 864 (at 24 bytes into its payload), and renamed to
# "H264", which GStreamer decodes as it does "avc1".
stsd=$(grep -obUa stsd size-854x480.mp4 | head -n 1 | cut -d: -f1)
entry=$((stsd + $(tail -c +"$((stsd + 1))" size-854x480.mp4 | grep -obUa avc1 | head -n 1 | cut -d: -f1)))
cp size-854x480.mp4 told-864-854x480.mp4
printf '\x03\x60' | dd of=told-864-854x480.mp4 bs=1 seek=$((entry + 28)) conv=notrunc status=none
cp size-854x480.mp4 named-H264-854x480.mp4
printf 'H264' | dd of=named-H264-854x480.mp4 bs=1 seek="$entry" conv=notrunc status=none
# A picture that changes size mid-stream (320x240, then 640x480 after 2 s),
# as a recorder that follows a call's resolution writes it: two transport
# streams joined, each part's parameter sets in its stream.
ff -f lavfi -i "$(quadrants 320 240 25)" -t 2 -c:v libx264 -pix_fmt yuv420p size-change-1.ts
ff -f lavfi -i "$(quadrants 640 480 25)" -t 2 -c:v libx264 -pix_fmt yuv420p size-change-2.ts
ff -i "concat:size-change-1.ts|size-change-2.ts" -c copy size-change.mp4
rm size-change-1.ts size-change-2.ts
# The same decoder behind the AVI and FLV splitters.
ff -f lavfi -i "$(quadrants 322 240 25),format=yuv420p" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p \
   -c:a libmp3lame size-322x240.avi
for size in 322x240 720x480; do
  ff -f lavfi -i "$(quadrants "${size%x*}" "${size#*x}" 25),format=yuv420p" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 \
     -pix_fmt yuv420p -c:a aac "size-$size.flv"
done
ff -f lavfi -i "$(quadrants 322 240 25)" -t 2 -c:v libx265 -x265-params log-level=error -pix_fmt yuv420p \
   -tag:v hvc1 size-hevc-322x240.mp4
# Pictures shown in another shape than they are coded, two seconds with
# sound. Anamorphic: 720x576 with pixels 64:45 (16:9 on screen), written by
# ffmpeg (MP4 "pasp", Matroska display size, AVI "vprp", the H.264 stream's
# own) and by GStreamer's muxers;
# 720x480 with pixels 8:9 (4:3); 1440x1080 with pixels 4:3, shown 1920 wide;
# 1024x768 with pixels 4:3, shown 1365 wide and drawn as wide as it is coded
# but less high. Turned: an MP4 track's matrix, as phones write it. ffmpeg
# 5's "rotate" tag is the counter-clockwise angle of the matrix it writes.
anamorphic() {
  local w=$1 h=$2 aspect=$3
  shift 3
  ff -f lavfi -i "$(quadrants "$w" "$h" 25),format=yuv420p" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p \
     -aspect "$aspect" -c:a aac "$@"
}
anamorphic 720 576 16:9 shape-720x576-64-45.mp4
anamorphic 720 576 16:9 shape-720x576-64-45.mkv
anamorphic 720 480 4:3 shape-720x480-8-9.mp4
anamorphic 1440 1080 16:9 shape-1440x1080-4-3.mp4
anamorphic 1024 768 16:9 shape-1024x768-4-3.mp4
# The same shape where the container says nothing and only the H.264 stream
# does (Matroska without a display size, FLV), and in AVI's video properties.
anamorphic 720 576 5:4 shape-square-720x576.mkv
ff -i shape-square-720x576.mkv -c copy -bsf:v h264_metadata=sample_aspect_ratio=64/45 shape-720x576-64-45-stream.mkv
rm shape-square-720x576.mkv
anamorphic 720 576 16:9 shape-720x576-64-45.flv
anamorphic 720 576 16:9 -c:v mpeg4 -q:v 3 -c:a libmp3lame shape-720x576-64-45.avi
# Xvid as older muxers wrote it, without the video properties: the aspect
# only in the stream's own header.
anamorphic 720 576 16:9 -c:v mpeg4 -vtag XVID -q:v 3 -c:a libmp3lame shape-720x576-64-45-xvid.avi
perl -0777 -pi -e 's/vprp/JUNK/' shape-720x576-64-45-xvid.avi
for mux in mp4mux matroskamux avimux; do
  ff -f lavfi -i "$(quadrants 720 576 25),format=yuv420p" -frames:v 50 -f rawvideo - |
    gst-launch-1.0 -q fdsrc ! rawvideoparse width=720 height=576 format=i420 framerate=25/1 pixel-aspect-ratio=64/45 ! \
      x264enc ! h264parse ! "$mux" ! filesink location="shape-720x576-64-45-gst.${mux%%mux}"
done
mv shape-720x576-64-45-gst.matroska shape-720x576-64-45-gst.mkv
ff -f lavfi -i "$(quadrants 640 360 25),format=yuv420p" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p \
   -c:a aac shape-unturned.mp4
for turn in 90:270 180:180 270:90; do
  ff -i shape-unturned.mp4 -c copy -metadata:s:v:0 rotate="${turn#*:}" "shape-turned-${turn%:*}.mp4"
done

# A 1080p H.264 + AAC MP4, whose playing costs the most address space.
ff -f lavfi -i "$(quadrants 1920 1080 25),format=yuv420p" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p \
   -c:a aac hd.mp4

# A 7680x4320 H.264 + AAC MP4, whose every decoded frame takes 47.5 MiB: a
# solid colour at 10 fps, so that it stays small (about 100 KiB).
ff -f lavfi -i "color=c=blue:s=7680x4320:r=10:d=2,format=yuv420p" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 \
   -preset ultrafast -pix_fmt yuv420p -c:a aac uhd-8k.mp4

# Colour as the file states it: four quadrants that tell each matrix and
# range from the others (lime, dark grey, light grey, brick red, clockwise
# from the top left), encoded as the name says, by ffmpeg and by GStreamer's
# own encoders. Untagged ones are encoded as the player's rule by height
# decodes them; JPEG is full range; PNG and QuickTime Animation stay RGB.
colours() {
  local w=$1 h=$2 hw=$(($1 / 2)) hh=$(($2 / 2))
  printf 'color=c=0x282828:s=%sx%s:r=5,format=rgb24' "$w" "$h"
  printf ',drawbox=x=0:y=0:w=%s:h=%s:color=0x00FF00:t=fill' "$hw" "$hh"
  printf ',drawbox=x=0:y=%s:w=%s:h=%s:color=0xD2D2D2:t=fill' "$hh" "$hw" "$((h - hh))"
  printf ',drawbox=x=%s:y=%s:w=%s:h=%s:color=0xDC3C28:t=fill' "$hw" "$hh" "$((w - hw))" "$((h - hh))"
}
# colour_h264 SIZE MATRIX TAGGED FILE: H.264 encoded with that matrix,
# tagged with it or not.
colour_h264() {
  local tags=()
  [ "$3" = tagged ] && tags=(-colorspace "$2" -color_primaries "$2" -color_trc "$2" -color_range tv)
  ff -f lavfi -i "$(colours "${1%x*}" "${1#*x}"),scale=out_color_matrix=${2/smpte170m/bt601},format=yuv420p" -t 1 \
     -c:v libx264 "${tags[@]}" "$4"
}
colour_h264 640x360 bt709 tagged colour-sd709.mp4
colour_h264 640x360 smpte170m tagged colour-sd601.mkv
colour_h264 1280x720 smpte170m tagged colour-hd601.mp4
colour_h264 1280x720 bt709 tagged colour-hd709.mov
colour_h264 640x360 smpte170m untagged colour-sd-untagged.mp4
colour_h264 1280x720 bt709 untagged colour-hd-untagged.mp4
for size in 640x360 854x480; do
  ff -f lavfi -i "$(colours "${size%x*}" "${size#*x}")" -t 1 -pix_fmt yuvj420p -c:v mjpeg -q:v 2 "colour-mjpeg-$size.avi"
done
# Other decoders, told only by Matroska's Colour element: full-range AV1,
# and VP9 whose matrix is not the one its height suggests.
ff -f lavfi -i "$(colours 640 360),scale=out_color_matrix=bt601:out_range=pc,format=yuv420p" -t 1 \
   -c:v libaom-av1 -cpu-used 8 -colorspace smpte170m -color_range pc colour-av1-full.mkv
ff -f lavfi -i "$(colours 1280 720),scale=out_color_matrix=bt601,format=yuv420p" -t 1 \
   -c:v libvpx-vp9 -deadline realtime -colorspace smpte170m -color_range tv colour-vp9-hd601.webm
ff -f lavfi -i "$(colours 640 360)" -t 1 -c:v png colour-png.mov
ff -f lavfi -i "$(colours 640 360)" -t 1 -c:v qtrle colour-qtrle.mov
# GStreamer's encoders and muxers, fed the same picture as PNG frames.
gst() { gst-launch-1.0 -q "$@" > /dev/null; }
frames() { printf 'multifilesrc location=%s num-buffers=5 caps=image/png,framerate=5/1 ! pngdec ! videoconvert' "$1"; }
for size in 640x360 1280x720; do
  ff -f lavfi -i "$(colours "${size%x*}" "${size#*x}")" -frames:v 1 "colours-$size.png"
done
# shellcheck disable=SC2046 # the pipelines are words
gst $(frames colours-640x360.png) ! video/x-raw,format=I420,colorimetry=bt709 ! x264enc ! mp4mux ! \
    filesink location=colour-gst-sd709.mp4
# shellcheck disable=SC2046
gst $(frames colours-1280x720.png) ! video/x-raw,format=I420,colorimetry=bt601 ! x264enc ! mp4mux ! \
    filesink location=colour-gst-hd601.mp4
# JPEG's own colour, BT.601 over the full range (GStreamer's 1:4:0:0).
# shellcheck disable=SC2046
gst $(frames colours-640x360.png) ! video/x-raw,format=I420,colorimetry=1:4:0:0 ! jpegenc quality=95 ! avimux ! \
    filesink location=colour-gst-mjpeg.avi
# shellcheck disable=SC2046
gst $(frames colours-640x360.png) ! pngenc ! qtmux ! filesink location=colour-gst-png.mov

# Transparent video: red over blue on the left, opaque; on the right, lime
# fully transparent above white at half alpha. VP8 and VP9 keep the alpha
# beside the picture (WebM), ProRes 4444, PNG and QuickTime Animation in it
# (MOV); the opaque twins are the same picture without alpha.
alpha() {
  printf 'color=c=black:s=160x120:r=10:d=1,format=rgba'
  printf ',drawbox=x=0:y=0:w=80:h=60:color=red:t=fill,drawbox=x=80:y=0:w=80:h=60:color=lime:t=fill'
  printf ',drawbox=x=0:y=60:w=80:h=60:color=blue:t=fill,drawbox=x=80:y=60:w=80:h=60:color=white:t=fill'
  printf ",geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,80),255,if(lt(Y,60),0,128))'"
}
ff -f lavfi -i "$(alpha)" -c:v libvpx-vp9 -pix_fmt yuva420p alpha-vp9.webm
ff -f lavfi -i "$(alpha)" -c:v libvpx -pix_fmt yuva420p -auto-alt-ref 0 alpha-vp8.webm
ff -f lavfi -i "$(alpha)" -c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le alpha-prores.mov
ff -f lavfi -i "$(alpha)" -c:v png alpha-png.mov
ff -f lavfi -i "$(alpha)" -c:v qtrle -pix_fmt argb alpha-qtrle.mov
ff -f lavfi -i "$(alpha)" -c:v libvpx-vp9 -pix_fmt yuv420p alpha-opaque-vp9.webm
ff -f lavfi -i "$(alpha)" -c:v png -pix_fmt rgb24 alpha-opaque-png.mov

# Audio only.
ff -f lavfi -i "$(tone 4)" tone.wav
ff -f lavfi -i "$(tone 4)" -c:a libmp3lame tone.mp3
ff -f lavfi -i "$(tone 4)" -c:a libvorbis tone.ogg

# Five seconds with sound whose picture tells the second: red, lime, blue,
# white, yellow, changing half a second before each whole second, so that a
# seek (always to a whole second) lands in the middle of a colour.
timeline() {
  local c inputs=() n=0 d=0.5
  for c in red lime blue white yellow; do
    [ "$c" = yellow ] && d=1.5
    inputs+=(-f lavfi -i "color=c=$c:s=160x120:r=25:d=$d"); n=$((n + 1)); d=1
  done
  ff "${inputs[@]}" -f lavfi -i "$(tone 5)" -filter_complex "concat=n=$n:v=1:a=0,format=yuv420p[v]" \
     -map '[v]' -map "$n:a" "$@"
}
timeline -c:v libx264 -c:a aac timeline.mp4
timeline -c:v libx264 -c:a aac timeline.mkv
timeline -c:v mpeg4 -q:v 2 -c:a libmp3lame timeline.avi
timeline -c:v libvpx -b:v 300k -c:a libvorbis timeline.webm

# Eight seconds at 25 fps with sound whose every frame shows its own index
# in binary: eight columns 40 pixels wide, the lowest bit on the left, white
# for 1 and black for 0. H.264 with ffmpeg's defaults (so with B-frames) in
# MP4, VP8 in WebM, MPEG-4 part 2 in AVI.
counter() {
  ff -f lavfi -i "color=c=black:s=320x240:r=25:d=8,format=gray,geq=lum='255*mod(floor(N/pow(2\,floor(X/40)))\,2)',format=yuv420p" \
     -f lavfi -i "$(tone 8)" -t 8 "$@"
}
counter -c:v libx264 -c:a aac counter.mp4
counter -c:v libvpx -b:v 1M -c:a libvorbis counter.webm
# Without the last option ffmpeg stamps the AVI's second frame one frame
# late, to make room for the MP3 encoder's delay.
counter -c:v mpeg4 -q:v 2 -c:a libmp3lame -avoid_negative_ts disabled counter.avi
# Cut a second in without re-encoding (the MP4 is one group of pictures, so
# an edit list starts it at frame 25), and fragmented with an index that
# gives no length.
ff -ss 1 -i counter.mp4 -c copy counter-cut.mp4
ff -i counter.mp4 -c copy -movflags frag_keyframe+empty_moov counter-fragmented.mp4
# Variable frame rate: every seventh frame (3, 10, 17, ...) left out, the
# others kept at their own times, so that each index still tells its time.
ff -f lavfi -i "color=c=black:s=320x240:r=25:d=8,format=gray,geq=lum='255*mod(floor(N/pow(2\,floor(X/40)))\,2)',select='not(eq(mod(n\,7)\,3))',format=yuv420p" \
   -f lavfi -i "$(tone 8)" -t 8 -fps_mode vfr -c:v libx264 -c:a aac counter-vfr.mp4

# Consecutive frames of solid, different colours, for torn-frame checks:
# red, lime, blue, over and over, 90 frames in 9 seconds.
ff -f lavfi -i "color=s=320x240:r=10:d=9,format=rgb24,geq=r='255*eq(mod(N\,3)\,0)':g='255*eq(mod(N\,3)\,1)':b='255*eq(mod(N\,3)\,2)',format=bgr24" \
   -c:v rawvideo -pix_fmt bgr24 flashing.avi

# Two video streams: the first red at 320x240, the second blue at 160x96.
two_videos() {
  ff -f lavfi -i "color=c=red:s=320x240:r=25:d=2" -f lavfi -i "color=c=blue:s=160x96:r=25:d=2" "$@"
}
two_videos -f lavfi -i "$(tone 2)" -map 0:v -map 1:v -map 2:a -c:v libx264 -pix_fmt yuv420p -c:a aac two-videos.mkv
two_videos -map 0:v -map 1:v -c:v mpeg4 two-videos.avi

# Three sound tracks, 220, 440 and 880 Hz, beside a red 320x240 picture.
for container in mkv mp4; do
  ff -f lavfi -i "color=c=red:s=320x240:r=25:d=2" -f lavfi -i "sine=f=220:r=44100:d=2" \
     -f lavfi -i "sine=f=440:r=44100:d=2" -f lavfi -i "sine=f=880:r=44100:d=2" -map 0 -map 1 -map 2 -map 3 \
     -c:v libx264 -pix_fmt yuv420p -c:a aac "three-sounds.$container"
done

# Video that no decoder of either Wine's GStreamer takes (the lossless LCL
# codec), with sound that plays, in the two containers whose splitters differ.
for container in mkv avi; do
  ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v zlib -c:a libmp3lame "undecodable.$container"
done

# A short video track beside 5 s of sound: 1, 2, 10 and 30 frames at 25 fps.
# GStreamer's ISO demuxer leaves out a video track shorter than a fifth of
# the movie (all but the last).
for frames in 1 2 10 30; do
  ff -f lavfi -i "color=c=red:s=320x240:r=25" -frames:v "$frames" -c:v libx264 -pix_fmt yuv420p short-video.mp4
  ff -i short-video.mp4 -f lavfi -i "$(tone 5)" -c:v copy -c:a aac "short-video-$frames.mp4"
done
rm short-video.mp4

# A long clip to play to its end.
ff -f lavfi -i "color=c=gray:s=64x48:r=5,format=bgr24" -f lavfi -i "$(tone 20)" -t 20 -c:v rawvideo -pix_fmt bgr24 long.avi

# Files that do not render.
: > empty.avi
head -c "$(($(stat -c %s clip.avi) / 2))" clip.avi > truncated.avi
# A download whose space was reserved and never written: 8 GiB of zeros,
# sparse, so it takes no room.
truncate -s 8G zero-filled.mp3
# What an interrupted download leaves: an MP4 with its index first, cut 88
# bytes into its media data; and one cut inside its index.
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart \
   indexed.mp4
mdat=$(grep -obUa mdat indexed.mp4 | head -n 1 | cut -d: -f1)
head -c "$((mdat + 4 + 88))" indexed.mp4 > cut-after-index.mp4
head -c 2000 indexed.mp4 > cut-in-index.mp4
python3 -c 'import random, sys; r = random.Random(1540); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(65536)))' > noise.avi
printf 'This is a text file, not a video.\n' > notes.mp4
# An MPEG transport stream, which neither Wine opens (Wine 10 refused).
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p -c:a aac clip.ts
mkdir folder.avi
# A name outside ASCII, given in UTF-8 and in the ANSI code page (1252).
cp quadrants-322x240.avi "café.avi"
# Devices under media names: a FIFO, and a link to a terminal, which opens
# like a file and whose reads wait for ever.
mkfifo fifo.mp4
ln -s /dev/ptmx ptmx.mp4

# Damaged copies of a file of each format, as a corrupted or crafted file
# reaches a player: bits flipped in its headers (two ways), a run from its
# middle written over its headers, its headers written again in its middle,
# and cut inside its headers and halfway (damaged.lua plays them).
python3 - <<'PY'
import random
sources = {"mp4": "indexed.mp4", "mov": "colour-hd709.mov", "mkv": "clip.mkv", "webm": "clip.webm",
           "avi": "clip.avi", "flv": "size-720x480.flv", "ts": "clip.ts"}
for kind, name in sources.items():
    data = open(name, "rb").read()
    r = random.Random(name)
    head = min(len(data) // 2, 4096)
    copies = {}
    for i in (1, 2):
        flipped = bytearray(data)
        for _ in range(24):
            flipped[r.randrange(head)] ^= 1 << r.randrange(8)
        copies["flipped-%d" % i] = bytes(flipped)
    at = r.randrange(head - 512)
    copies["spliced"] = data[:at] + data[len(data) // 2:len(data) // 2 + 512] + data[at + 512:]
    copies["inserted"] = data[:len(data) // 2] + data[:1024] + data[len(data) // 2:]
    copies["cut-header"] = data[:1500]
    copies["cut-half"] = data[:len(data) // 2]
    for damage, bytes_ in copies.items():
        open("damaged-%s.%s" % (damage, kind), "wb").write(bytes_)
PY

echo "$stamp" > .complete
