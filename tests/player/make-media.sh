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
# are and are not a multiple of 16 (Wine 9 and later refuse the latter), and
# HEVC and Matroska beside them.
# Untagged, so encoded as the player decodes them (BT.709 above 576 rows).
for size in 322x240 720x480 720x576 854x480 1280x720 1366x768 1440x1080 1916x1080; do
  matrix=bt601
  [ "${size#*x}" -le 576 ] || matrix=bt709
  ff -f lavfi -i "$(quadrants "${size%x*}" "${size#*x}" 25),scale=out_color_matrix=$matrix,format=yuv420p" \
     -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac "size-$size.mp4"
done
ff -f lavfi -i "$(quadrants 854 480 25)" -f lavfi -i "$(tone 2)" -t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac \
   size-854x480.mkv
ff -f lavfi -i "$(quadrants 322 240 25)" -t 2 -c:v libx265 -x265-params log-level=error -pix_fmt yuv420p \
   -tag:v hvc1 size-hevc-322x240.mp4
# A 1080p H.264 + AAC MP4, whose playing costs the most address space.
ff -f lavfi -i "$(quadrants 1920 1080 25),format=yuv420p" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p \
   -c:a aac hd.mp4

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

# A long clip to play to its end.
ff -f lavfi -i "color=c=gray:s=64x48:r=5,format=bgr24" -f lavfi -i "$(tone 20)" -t 20 -c:v rawvideo -pix_fmt bgr24 long.avi

# Files that do not render.
: > empty.avi
head -c "$(($(stat -c %s clip.avi) / 2))" clip.avi > truncated.avi
# What an interrupted download leaves: an MP4 with its index first, cut 88
# bytes into its media data; and one cut inside its index.
ff -f lavfi -i "$pattern" -f lavfi -i "$(tone 4)" -t 4 -c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart \
   indexed.mp4
mdat=$(grep -obUa mdat indexed.mp4 | head -n 1 | cut -d: -f1)
head -c "$((mdat + 4 + 88))" indexed.mp4 > cut-after-index.mp4
head -c 2000 indexed.mp4 > cut-in-index.mp4
python3 -c 'import random, sys; r = random.Random(1540); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(65536)))' > noise.avi
printf 'This is a text file, not a video.\n' > notes.mp4
mkdir folder.avi
# A name outside ASCII, given in UTF-8 and in the ANSI code page (1252).
cp quadrants-322x240.avi "café.avi"
# Devices under media names: a FIFO, and a link to a terminal, which opens
# like a file and whose reads wait for ever.
mkfifo fifo.mp4
ln -s /dev/ptmx ptmx.mp4

echo "$stamp" > .complete
