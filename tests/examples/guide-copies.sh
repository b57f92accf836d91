#!/usr/bin/env bash
# guide-copies.sh ROOT: every example under examples/ is quoted whole in
# docs/scripting.md, as the fenced block after its line
# "<!-- examples/NAME.lua -->", and every such block names an example.
set -euo pipefail
root=$1
guide=$root/docs/scripting.md
status=0
for example in "$root"/examples/*.lua; do
  name=examples/${example##*/}
  quoted=$(awk -v marker="<!-- $name -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$guide")
  if [ -z "$quoted" ]; then
    echo "$name: not quoted in docs/scripting.md" >&2
    status=1
  elif [ "$quoted" != "$(cat "$example")" ]; then
    echo "$name: docs/scripting.md quotes another text:" >&2
    diff <(printf '%s\n' "$quoted") "$example" >&2 || true
    status=1
  fi
done
for marker in $(grep -o '<!-- examples/[^ ]* -->' "$guide" | sed 's/<!-- \(.*\) -->/\1/'); do
  [ -f "$root/$marker" ] || { echo "docs/scripting.md quotes $marker, which is not there" >&2; status=1; }
done
exit $status
