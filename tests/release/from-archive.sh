#!/usr/bin/env bash
# from-archive.sh [HOST OPTION...] MODULE SCRIPT: installs the release archive
# that same-bytes.sh made into a clean stand-in game folder (the host and the
# engine's DLLs only, then the archive's lua folder, as its install note
# says), checks the archive's SHA-256 list, and runs SCRIPT with MODULE from
# there. The script gets the Windows paths of the test media folder and of
# the game folder as arg[1] and arg[2].
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/common.sh"
options=()
while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do options+=("$1"); shift; done
module=$1 script=$2

scratch="$WIN_BUILD/scratch/release"
archives=("$scratch"/first/build/release/velmora-*.zip)
[ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || { echo "no single release archive in $scratch/first" >&2; exit 2; }
# Each Wine installs into a folder of its own.
unpacked="$scratch/wine$WINE_VERSION/unpacked" game="$scratch/wine$WINE_VERSION/game"
rm -rf "$unpacked" "$game"
python3 -m zipfile -e "${archives[0]}" "$unpacked"
folder=$(basename "${archives[0]}" .zip)
(cd "$unpacked/$folder" && sha256sum --quiet --strict -c SHA256SUMS.txt)

mkdir -p "$game/bin"
cp "$GAME_DIR/velmora_host.exe" "$GAME_DIR/tier0.dll" "$game/"
cp "$GAME_DIR/bin/vguimatsurface.dll" "$game/bin/"
cp -r "$unpacked/$folder/lua" "$game/"

media="$WIN_BUILD/media"
"$root/tests/player/make-media.sh" "$media"
VELMORA_GAME_DIR="$game" exec "$root/scripts/run-lua" "${options[@]}" "$module" "$script" \
  "$(windows_path "$media")" "$(windows_path "$game")"
