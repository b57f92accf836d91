# Shared by the scripts: where things are, and how to build and reach Wine.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build"
WIN_BUILD="$BUILD/win32"
NATIVE_BUILD="$BUILD/native"
# The game-like folder the host runs in; a test may name another.
GAME_DIR="${VELMORA_GAME_DIR:-$WIN_BUILD/game}"

# The Wine the scripts run: 8 (Debian 12's, on this machine) or 10 (Debian
# 13's, in the folder that scripts/setup-wine10 makes, see ensure_wine). Each
# has its own prefix, HOME and so its own GStreamer registry (HOME/.cache),
# under build/wineN.
WINE_VERSION="${WINE_VERSION:-8}"
case "$WINE_VERSION" in
  8|10) ;;
  *) echo "WINE_VERSION must be 8 or 10, not $WINE_VERSION" >&2; return 2 2>/dev/null || exit 2 ;;
esac
export WINE_VERSION
source "$ROOT/scripts/lib/wine10-root.sh"
WINE_STATE="$BUILD/wine$WINE_VERSION"
export WINEPREFIX="$WINE_STATE/prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
# No Mono or Gecko installer at prefix creation, and no debugger on a crash.
# No ALSA driver: sound goes to PulseAudio only (ensure_prefix), and Wine
# loads its ALSA driver beside the PulseAudio one just for MIDI, whose probe
# of a sequencer (/dev/snd/seq, absent on a machine without a sound card)
# made ALSA print its configuration errors on every run that made a graph.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d;winealsa.drv=d"
# Where 32-bit Wine runs under qemu's user-mode emulation (see scripts/setup):
# a guest address space just over 2 GiB. Wine reserves all of it above the
# Windows user space page by page at start-up, so a larger one makes every
# process start take tens of seconds.
export QEMU_RESERVED_VA=0x81000000
HOME_FOR_WINE="$WINE_STATE/home"
# The run's private sound server (start_sound_server): a PulseAudio null sink,
# which takes sound at a real device's pace, as ALSA's null device does not.
SOUND_DIR="$BUILD/pulse"
export PULSE_SERVER="unix:$SOUND_DIR/native"

# Configures (once) and builds the 32-bit Windows tree, or only the targets
# named; quiet unless it fails.
# build_win32_in FOLDER [-DNAME=VALUE...] [TARGET...]: the 32-bit build in
# FOLDER (all targets, or those named), configured once with those cache
# settings; the log is build/build-FOLDER.log.
build_win32_in() {
  local folder=$1 lua_src log settings=() targets=() a
  shift
  log="$BUILD/build-${folder##*/}.log"
  for a in "$@"; do
    case $a in -D*) settings+=("$a") ;; *) targets+=(--target "$a") ;; esac
  done
  mkdir -p "$BUILD"
  # apt-get source talks on stderr while it fetches Lua (once).
  lua_src=$("$ROOT/scripts/fetch-lua" 2>"$log") || { cat "$log" >&2; return 1; }
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
      -DLUA_SOURCE_DIR="$lua_src" "${settings[@]}" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  fi
  cmake --build "$folder" -j "$(nproc)" "${targets[@]}" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

# build_win32 [TARGET...]: the project's 32-bit build.
build_win32() {
  build_win32_in "$WIN_BUILD" "$@"
}

build_native() {
  local log="$BUILD/build-native.log"
  mkdir -p "$BUILD"
  if [ ! -f "$NATIVE_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$NATIVE_BUILD" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  fi
  cmake --build "$NATIVE_BUILD" -j "$(nproc)" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

# Runs a program of the selected Wine (wine, wineboot, wineserver) with the
# project's prefix and environment.
wine_tool() {
  if [ "$WINE_VERSION" = 10 ]; then
    HOME="$HOME_FOR_WINE" wine10_root_run "$@"
  else
    HOME="$HOME_FOR_WINE" "$@"
  fi
}

wine_run() {
  wine_tool wine "$@"
}

# What the selected Wine calls itself, such as "wine-10.0 (Debian 10.0~repack-6)".
wine_version() {
  wine_tool wine --version
}

# Makes sure the selected Wine is there: Wine 10's folder is made by the
# first run that asks for it (a few minutes, once per machine), so that a
# machine that only plays on Wine 8 never waits for it.
ensure_wine() {
  [ "$WINE_VERSION" = 10 ] || return 0
  "$ROOT/scripts/setup-wine10"
}

# Creates the private prefix, set for a headless machine without a sound card.
ensure_prefix() {
  ensure_wine || return 1
  mkdir -p "$HOME_FOR_WINE"
  [ -f "$WINEPREFIX/.velmora-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  wine_tool wineboot -i >/dev/null 2>&1
  # No display: the null graphics driver. Sound only through PulseAudio, to the
  # run's sound server (start_sound_server): Wine 10 on ALSA's null device
  # plays sound about 3.5 times too fast, and without a server a file with
  # sound fails to render rather than playing at a false pace.
  wine_run reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wine_run reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
  # The VMR-7 and VMR-9 renderers crash headless; without them the graph
  # builder takes the GDI video renderer, which works.
  local cat='HKCR\CLSID\{083863F1-70DE-11d0-BD40-00A0C911CE86}\Instance'
  local view renderer
  for view in 32 64; do
    for renderer in 6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50 51B4ABF3-748F-4E3B-A276-C828330E926A; do
      wine_run reg delete "$cat\\{$renderer}" /f /reg:$view >/dev/null 2>&1 || true
    done
  done
  wine_tool wineserver -k >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.velmora-ready"
}

# Keeps one wineserver for a run of many processes; stop_wineserver ends it.
# Wine's services start with the first program and outlive it; starting them
# here, detached, keeps them from holding a test's output open.
start_wineserver() {
  wine_tool wineserver -p >/dev/null 2>&1 </dev/null
  wine_run cmd /c exit >/dev/null 2>&1 </dev/null || true
}

stop_wineserver() {
  wine_tool wineserver -k >/dev/null 2>&1 || true
}

# Starts the run's sound server unless it is running: a PulseAudio daemon of
# this build's own (not the system's) with one null sink, reached through the
# socket that PULSE_SERVER names. It keeps nothing outside build/pulse.
start_sound_server() {
  sound_server_running && return 0
  mkdir -p "$SOUND_DIR"
  rm -f "$SOUND_DIR/native" "$SOUND_DIR/pid"
  HOME="$SOUND_DIR" XDG_RUNTIME_DIR="$SOUND_DIR" XDG_CONFIG_HOME="$SOUND_DIR" \
    setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$SOUND_DIR/log" \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix socket=$SOUND_DIR/native auth-anonymous=1" \
    </dev/null >/dev/null 2>&1 &
  echo $! > "$SOUND_DIR/pid"
  local i
  for i in $(seq 100); do
    [ -S "$SOUND_DIR/native" ] && return 0
    kill -0 "$(cat "$SOUND_DIR/pid")" 2>/dev/null || break
    sleep 0.05
  done
  echo "the sound server did not start (see $SOUND_DIR/log)" >&2
  return 2
}

sound_server_running() {
  [ -S "$SOUND_DIR/native" ] && kill -0 "$(cat "$SOUND_DIR/pid" 2>/dev/null)" 2>/dev/null
}

stop_sound_server() {
  local pid
  pid=$(cat "$SOUND_DIR/pid" 2>/dev/null) || return 0
  kill "$pid" 2>/dev/null && while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  rm -f "$SOUND_DIR/pid" "$SOUND_DIR/native"
}

# The Windows form of a Linux path, through Wine's Z: drive.
windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}
