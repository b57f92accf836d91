# install_packages WHO PACKAGE...: installs those of Debian's PACKAGEs that
# are not installed yet (an i386 one adds the i386 architecture first), and
# does nothing when all are. WHO names the caller in the message given when
# installing needs root. apt's own output goes to standard error. Sourced,
# not run.

install_packages() {
  local who=$1 p missing=()
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$who: these packages are missing and installing them needs root: ${missing[*]}" >&2
    return 2
  fi
  case " ${missing[*]}" in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } >&2
}
