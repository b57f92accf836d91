# The Debian 13 folder that holds Wine 10, shared by every clone on the
# machine, and how a command runs in it. Sourced, not run.

WINE10_ROOT=/var/lib/velmora/trixie
# Written last by scripts/setup-wine10: the packages the folder was made with.
WINE10_READY="$WINE10_ROOT/.velmora-ready"

# Runs a command inside the folder, in a private mount namespace of its own:
# /proc, /dev and the project (at its own path) are mounted there only, so no
# mount outlives the command, even when it is killed. PATH is the folder's,
# the working directory stays where it was when the folder has it (the
# project's folders do), and the rest of the environment passes through.
wine10_root_run() {
  unshare --mount --propagation private -- /bin/sh -c '
    r=$1 p=$2
    shift 2
    mount -t proc proc "$r/proc" &&
    mount --rbind /dev "$r/dev" &&
    mkdir -p "$r$p" && mount --bind "$p" "$r$p" &&
    exec chroot "$r" /bin/sh -c '\''cd "$0" 2>/dev/null
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin exec "$@"'\'' "$PWD" "$@"' \
    sh "$WINE10_ROOT" "$ROOT" "$@"
}
