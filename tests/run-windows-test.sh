#!/usr/bin/env bash
# run-windows-test.sh PROGRAM SCRATCH PATH...: runs a Windows test program under the
# project's Wine prefix with SCRATCH made empty first; SCRATCH and each PATH
# are given to it in their Windows form.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/common.sh"
ensure_prefix
program=$1
shift
rm -rf "$1"
mkdir -p "$1"
paths=()
for path in "$@"; do paths+=("$(windows_path "$path")"); done
wine_run "$program" "${paths[@]}" </dev/null | tr -d '\r'
