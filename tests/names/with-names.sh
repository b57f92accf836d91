#!/usr/bin/env bash
# with-names.sh WORKDIR LOCALE FILES_SCRIPT PLAY_SCRIPT GAME_EXE_SCRIPT: runs
# the three scripts under Wine in the Linux locale LOCALE, which sets Wine's
# ANSI code page, on a tree made here whose names come from names.txt:
#   tree/NAME/NAME.mp4   for every NAME, a 4-second clip with sound
#   tree/ж…/ж….mp4       paths of exactly 259 and 260 characters
#   GAME/velmora_host.exe the stand-in host in a game folder named GAME
# FILES_SCRIPT (utility module) checks the names and writes the media paths
# FindMedia gives to found.txt; PLAY_SCRIPT (player module) renders, plays
# and draws each of them; GAME_EXE_SCRIPT runs in the host from GAME. Each
# script gets the Windows paths of the work folder and of the tree and the
# file of cases.
set -eu
work=$1 locale=$2 files_script=$3
here=$(cd "$(dirname "$files_script")" && pwd)
play_script=$here/$4 game_exe_script=$here/$5
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/common.sh"

# Wine takes its ANSI code page from the locale, and falls back to 1252
# when the locale is not installed (scripts/setup installs it).
if ! wine_tool locale -a 2>/dev/null | grep -qix "$(printf '%s' "$locale" | sed 's/UTF-8/utf-\\?8/I')"; then
  echo "SKIP: the locale $locale is not installed for Wine $WINE_VERSION (scripts/setup)"
  exit 0
fi
export LC_ALL=$locale
codepage=$(case "$locale" in ru_RU*) echo 1251 ;; *) echo 1252 ;; esac)

media="$WIN_BUILD/media"
"$root/tests/player/make-media.sh" "$media"
ensure_prefix
rm -rf "$work"
mkdir -p "$work/tree"

# The cases: a name, its bytes in this code page (hex, empty when the name
# lies outside it) and its bytes in the other one (the Cyrillic or Western).
other=$([ "$codepage" = 1251 ] && echo 1252 || echo 1251)
ansi() {  # ansi CODEPAGE NAME: the hex bytes, or nothing when a letter lies outside
  local bytes
  bytes=$(printf '%s' "$2" | iconv -f UTF-8 -t "CP$1" 2>/dev/null) || return 0
  printf '%s' "$bytes" | od -An -tx1 | tr -d ' \n'
}
: > "$work/cases.txt"
while IFS= read -r name; do
  [ -n "$name" ] || continue
  mkdir -p "$work/tree/$name"
  cp "$media/clip.mp4" "$work/tree/$name/$name.mp4"
  printf '%s\t%s\t%s\n' "$name" "$(ansi "$codepage" "$name")" "$(ansi "$other" "$name")" >> "$work/cases.txt"
done < "$here/names.txt"

# Two paths of 259 and 260 characters, of two bytes each in UTF-8.
tree_path=$(windows_path "$work/tree")
rest=$((259 - ${#tree_path} - 2 - 100))
repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }
long_folder=$(repeat ж 100)
mkdir -p "$work/tree/$long_folder"
for extra in 0 1; do
  cp "$media/clip.mp4" "$work/tree/$long_folder/$(repeat ж $((rest - 4 + extra))).mp4"
done

game="$work/Игра 日本 Café 🎬"
mkdir -p "$game"
cp "$GAME_DIR/velmora_host.exe" "$GAME_DIR/tier0.dll" "$game/"
printf '%s' "${game##*/}" > "$work/game.txt"

run() {  # run MODULE SCRIPT: in the project's host
  "$root/scripts/run-lua" "$1" "$2" "$(windows_path "$work")" "$tree_path" "$codepage" "$(stat -c %s "$media/clip.mp4")"
}
run tarnic "$files_script"
run velmora "$play_script"
# The host copied into GAME, as run-lua runs it from the game folder.
wine_run "$game/velmora_host.exe" ${RUN_LUA_WATCHDOG:+--watchdog=$RUN_LUA_WATCHDOG} \
  "$(windows_path "$GAME_DIR/lua/bin/gmcl_tarnic.dll")" "$(windows_path "$game_exe_script")" "$(windows_path "$work")"
rm -rf "$work"
