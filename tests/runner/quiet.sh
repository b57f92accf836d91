#!/usr/bin/env bash
# quiet.sh COMMAND...: runs COMMAND, passing its output on (standard error
# after the rest), and fails when it fails or when its standard error holds
# the sound library's configuration errors (lines beginning "ALSA lib").
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
"$@" 2>"$errors"
status=$?
cat "$errors" >&2
if grep -q '^ALSA lib' "$errors"; then
  echo "the run printed ALSA's errors:"
  grep '^ALSA lib' "$errors"
  exit 1
fi
exit $status
