#!/usr/bin/env bash
# with-folders.sh WORKDIR SCRIPT: runs SCRIPT with the utility module on fresh
# folders made here on the Linux side, where making them is fast:
#   arg[1]  an empty scratch folder
#   arg[2]  the media folder case, with entries that the script hides
#   arg[3]  a folder of 10,000 files, f00001.mp3 to f10000.wav
#   arg[4]  sparse files named by their size, so no gigabytes are written
#   arg[5]  the letters of Wine's drives, from the prefix's dosdevices
#   arg[6]  devices that look like files: a FIFO (fifo.mp3) and a symbolic
#           link to a terminal (ptmx.mp3 -> /dev/ptmx)
#   arg[7]  Linux names that Win32 reads otherwise, from odd-names.txt
#   arg[8]  odd-names.txt
set -eu
work=$1 script=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/common.sh"
ensure_prefix
rm -rf "$work"
mkdir -p "$work/scratch" "$work/many" "$work/sizes" "$work/devices"
mkfifo "$work/devices/fifo.mp3"
ln -s /dev/ptmx "$work/devices/ptmx.mp3"
mkdir -p "$work/media/"{Music.avi,sub,hidden_folder,system_folder}
for name in song.mp3 SONG.MP3 clip.tar.ogg notes song.mp3.bak .ogg readme.txt \
            hidden.mp3 system.wav hidden_system.ogg readonly.flv; do
  : > "$work/media/$name"
done
# The extension cycles through wav mp3 ogg flv txt with the number.
(cd "$work/many" && seq -f 'f%05g' 1 10000 |
  awk '{ print $0 "." substr("wav mp3 ogg flv txt", 1 + 4 * (NR % 5), 3) }' | xargs touch)
for size in 16777217 4294967295 4294967296 4294967297 4294967553 5000000000 5000000300; do
  truncate -s "$size" "$work/sizes/$size"
done
# Each case of odd-names.txt, a file of its case's number of bytes, or a
# folder with inside.mp3 of that size.
mkdir -p "$work/names"
number=0
while read -r _ name; do
  number=$((number + 1))
  name=$(printf '%b' "$name")
  if [ "${name%/}" != "$name" ]; then
    mkdir "$work/names/$name"
    head -c "$number" /dev/zero > "$work/names/$name/inside.mp3"
  else
    head -c "$number" /dev/zero > "$work/names/$name"
  fi
done < <(grep -v '^#' "$root/tests/utility/odd-names.txt")
letters=""
for device in "$WINEPREFIX"/dosdevices/?:; do
  [ -e "$device" ] || continue
  letter=${device##*/}
  letters+=${letter%:}
done
status=0
"$root/scripts/run-lua" tarnic "$script" "$(windows_path "$work/scratch")" \
  "$(windows_path "$work/media")" "$(windows_path "$work/many")" "$(windows_path "$work/sizes")" \
  "${letters^^}" "$(windows_path "$work/devices")" "$(windows_path "$work/names")" \
  "$(windows_path "$root/tests/utility/odd-names.txt")" || status=$?
# Kept after a failure, to look at; otherwise 10,000 files less per test.
[ "$status" -ne 0 ] || rm -rf "$work"
exit "$status"
