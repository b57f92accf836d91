#!/usr/bin/env bash
# save-png.sh WORKDIR SCRIPT: runs SCRIPT with the player module and the test
# media, giving it a fresh WORKDIR for its PNG files (arg[2]), then checks
# each file against the pixels that the script listed beside it.
set -eu
work=$1 script=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/common.sh"
rm -rf "$work"
mkdir -p "$work"
"$here/../player/with-media.sh" "$script" "$(windows_path "$work")"
exec python3 "$here/check-png.py" "$work"
