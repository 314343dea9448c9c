#!/usr/bin/env bash
# The Wine prefix of one test run: made new at the start, removed at the end.
# Usage: wine-prefix.sh create|restart|remove PREFIX
#   restart  after a test stopped the prefix's server: a lasting one again
set -euo pipefail
action=$1 prefix=$2
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

case "$action" in
  create)
    if ! locale -a 2> /dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
      echo "wine-prefix: the zh_CN.UTF-8 locale is missing (scripts/install-deps makes it)" >&2
      exit 1
    fi
    [ -e "$prefix" ] && { "$wineserver" -k 2> /dev/null || true; rm -rf "$prefix"; }
    mkdir -p "$prefix"
    # The server stays up until `remove`, so that each test's program starts
    # at once. Its output goes to a log: it outlives this script.
    "$wineserver" -p > "$prefix/wineserver.log" 2>&1 < /dev/null
    "$wine" wineboot -i > "$prefix/wineboot.log" 2>&1 < /dev/null
    # Wine's own fonts (Marlett for the caption buttons, MS Sans Serif,
    # Tahoma): this Wine does not find them in its data folder by itself.
    if [ -d /usr/share/wine/fonts ]; then
      cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$prefix/drive_c/windows/Fonts/" 2> /dev/null || true
    fi
    # Windows draw their own frame, as on Windows: the outer rectangle that a
    # program gives CreateWindowEx is the one on the screen, which the window
    # manager's decoration would otherwise enlarge.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >> "$prefix/wineboot.log" 2>&1 < /dev/null
    echo "wine-prefix: $prefix ready ($("$wine" --version 2> /dev/null))"
    ;;
  restart)
    # A server that a program starts ends three seconds after its last
    # program, and a program that starts in that moment loses its
    # connection: the tests find a lasting one, as `create` leaves it. Its
    # services start here too, with their output in the log, so that none
    # holds a test's pipe open.
    "$wineserver" -p >> "$prefix/wineserver.log" 2>&1 < /dev/null
    env -u DISPLAY "$wine" cmd /c exit >> "$prefix/wineboot.log" 2>&1 < /dev/null || true
    ;;
  remove)
    "$wineserver" -k 2> /dev/null || true
    rm -rf "$prefix"
    ;;
  *)
    echo "usage: wine-prefix.sh create|restart|remove PREFIX" >&2
    exit 2
    ;;
esac
