# Debian's source packages: ensure_deb_src makes `apt-get source PACKAGE`
# work: where the machine has no deb-src entry, it derives one from the
# machine's own sources (same URIs and suites), so no address is written in
# the repository. fetch_source unpacks a package once. Sourced, not run;
# needs root the first time.

ensure_deb_src() {
  local package=$1
  apt-get source --print-uris "$package" >/dev/null 2>&1 && return 0
  source "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"
  apt_deb_entries | awk -F'\t' '{
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", $1, $2, $3
      if ($4 != "") printf "Signed-By: %s\n", $4
      print ""
    }' > /etc/apt/sources.list.d/velmora-deb-src.sources
  apt-get update -q >&2
}

# fetch_source FOLDER PACKAGE FILE: unpacks PACKAGE's source into FOLDER
# unless it is there already, and prints the folder it is in. FILE, a path
# inside the package, tells a whole unpacking from one that was cut short.
fetch_source() {
  local folder=$1 package=$2 file=$3 found
  found=$(ls -d "$folder/$package"-*/ 2>/dev/null | head -n 1 || true)
  if [ -z "$found" ] || [ ! -f "$found/$file" ]; then
    [ -z "$found" ] || rm -rf "$found"
    ensure_deb_src "$package"
    mkdir -p "$folder"
    (cd "$folder" && apt-get source -q "$package" >&2)
    found=$(ls -d "$folder/$package"-*/ 2>/dev/null | head -n 1 || true)
    if [ -z "$found" ] || [ ! -f "$found/$file" ]; then
      echo "fetch_source: no $file in the source of $package" >&2
      return 1
    fi
  fi
  echo "${found%/}"
}
