# apt_deb_entries [ETC]: the deb entries of the machine's apt sources (under
# ETC, /etc/apt by default), deb822 files first, then the one-line lists:
# one line each, tab-separated: URI, suites, components (each
# space-separated) and the Signed-By keyring, if any. Entries for source
# packages are left out. Sourced, not run.

apt_deb_entries() {
  local etc=${1:-/etc/apt} f
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (deb && uris != "") {
          n = split(uris, u, " ")
          for (i = 1; i <= n; i++) printf "%s\t%s\t%s\t%s\n", u[i], suites, components, signed
        }
        deb = 0; uris = suites = components = signed = ""
      }
      function rest(   s) { s = $0; sub(/^[^:]*:[ \t]*/, "", s); sub(/[ \t]+$/, "", s); return s }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { deb = (" " rest() " " ~ /[ \t]deb[ \t]/) }
      /^URIs:/ { uris = rest() }
      /^Suites:/ { suites = rest() }
      /^Components:/ { components = rest() }
      /^Signed-By:/ { signed = rest() }
      END { flush() }' "$f"
  done
  for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '
      $1 != "deb" { next }
      {
        i = 2; signed = ""
        if ($2 ~ /^\[/) {  # options, such as [arch=amd64 signed-by=...]
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        uri = $i; suite = $(i + 1); components = ""
        for (j = i + 2; j <= NF; j++) components = components (components == "" ? "" : " ") $j
        printf "%s\t%s\t%s\t%s\n", uri, suite, components, signed
      }' "$f"
  done
}
