#!/bin/sh
# with-window-manager.sh [--wm NAME] COMMAND [ARG...]
# Runs COMMAND on the X server of $DISPLAY with a window manager managing
# it, as a desktop does: openbox unless --wm names another (icewm,
# fluxbox); exits 77 (skipped), saying why, without it. The manager is
# ready once it has announced itself on the root window.
set -u
wm=openbox
if [ "${1:-}" = "--wm" ]; then
    wm="$2"
    shift 2
fi
# Without an X server the command skips what needs one itself.
if [ -n "${TALVEX_NO_XVFB:-}" ]; then exec "$@"; fi
command -v "$wm" >/dev/null 2>&1 || { echo "SKIP: $wm is not installed (package $wm)"; exit 77; }
command -v xprop >/dev/null 2>&1 || { echo "SKIP: xprop is not installed (package x11-utils)"; exit 77; }
config="$(mktemp -d "${TMPDIR:-/tmp}/talvex-wm.XXXXXX")" || exit 1
manager=""
# A manager that does not end on the request (fluxbox's handler can hang
# when the signal comes at a bad moment, which the load makes likelier) is
# ended all the same after a while: it held the test to its time limit.
cleanup() {
    if [ -n "$manager" ]; then
        kill "$manager" 2>/dev/null
        (sleep 3; kill -KILL "$manager" 2>/dev/null) >/dev/null 2>&1 &
        killer=$!
        wait "$manager" 2>/dev/null
        kill "$killer" 2>/dev/null
    fi
    rm -rf "$config"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Each with a configuration of its own: the manager's defaults, but for
# fluxbox's keys (Ctrl+F1 to F12 switch its workspaces), which would keep
# the keys the editor's windows move by, and its wallpaper, whose setter
# puts up a window of its own saying it is missing. Fluxbox without a
# ~/.fluxbox of its own takes the first start for a new user's: it writes
# its default configuration over the one given, and from the moment it reads
# it again (sooner or later, with the load) it holds Ctrl+F6 itself. So it
# has a home of its own, made beforehand, and a configuration of its version
# (an older one is brought up to date the same way).
case "$wm" in
    openbox) XDG_CONFIG_HOME="$config" openbox --sm-disable >"$config/log" 2>&1 & ;;
    icewm) ICEWM_PRIVCFG="$config" icewm >"$config/log" 2>&1 & ;;
    fluxbox)
        : >"$config/keys"
        echo "background: none" >"$config/overlay"
        printf 'session.configVersion: 13\nsession.keyFile: %s/keys\nsession.styleOverlay: %s/overlay\n' \
            "$config" "$config" >"$config/init"
        mkdir "$config/.fluxbox"
        HOME="$config" fluxbox -rc "$config/init" >"$config/log" 2>&1 &
        ;;
    *) echo "with-window-manager: no way known to start $wm" >&2; exit 1 ;;
esac
manager=$!
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$manager" 2>/dev/null; then
        cat "$config/log" >&2
        echo "with-window-manager: $wm ended before it was ready" >&2
        exit 1
    fi
    i=$((i + 1))
    if [ "$i" -ge 600 ]; then
        echo "with-window-manager: $wm was not ready within 30 s" >&2
        exit 1
    fi
    sleep 0.05
done
"$@"
status=$?
exit "$status"
