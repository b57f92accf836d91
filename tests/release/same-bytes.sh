#!/usr/bin/env bash
# same-bytes.sh DIR: runs scripts/release in two fresh clones of the tree's
# commit (HEAD, as committed), in folders of different names and depths under
# DIR, and fails unless both give byte-identical DLLs and a byte-identical
# archive. The first clone's archive stays
# for the tests that install it (from-archive.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
commit=$(git -C "$root" rev-parse HEAD)
first="$dir/first"
second="$dir/second/a/longer/path/src"
for clone in "$first" "$second"; do
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" -c advice.detachedHead=false checkout -q --detach "$commit"
  (cd "$clone" && scripts/release)
done

fail=0
same() {  # same PATH: the file at PATH in each clone, byte for byte
  if cmp "$first/$1" "$second/$1"; then
    echo "same bytes: $1"
  else
    echo "the two builds differ: $1"
    fail=1
  fi
}
for module in gmcl_velmora gmcl_tarnic; do same "build/release/win32/game/lua/bin/$module.dll"; done
archive=$(cd "$first" && ls build/release/velmora-*.zip)
same "$archive"
exit $fail
