#!/usr/bin/env bash
# The Wine prefix of one test run: made new at the start, removed at the end.
# Usage: wine-prefix.sh create|serve|restart|remove PREFIX
#   serve    stops the prefix's server and its programs and starts a lasting
#            one, for a test whose programs must start Wine's desktop process
#            on its own X display
#   restart  after such a test: a lasting server again, its services up
#
# Every program of a test run talks to one lasting server (wineserver -p).
# A server that a program starts ends three seconds after its last program,
# and a program that starts in that moment loses its connection: it ends
# with status 1 before writing anything. So no program of the tests ever
# starts one, and a server is only stopped (-k) where a test holds the
# prefix alone (ctest's RESOURCE_LOCK wine_server), and waited for (-w).
set -euo pipefail
action=$1 prefix=$2
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

# Stops the prefix's server, and with it every program of the prefix, and
# waits until it has ended (a minute at most).
stop_server() {
  "$wineserver" -k 2> /dev/null || true
  if ! timeout 60 "$wineserver" -w 2> /dev/null; then
    echo "wine-prefix: the server of $prefix did not end within 60 s after wineserver -k" >&2
    return 1
  fi
}
# A lasting server; its output goes to a log, as it outlives this script.
start_server() { "$wineserver" -p >> "$prefix/wineserver.log" 2>&1 < /dev/null; }
# The prefix's services start here, with their output in the log, so that
# none starts during a test and holds its pipe open.
start_services() { env -u DISPLAY "$wine" cmd /c exit >> "$prefix/wineboot.log" 2>&1 < /dev/null; }

case "$action" in
  create)
    if ! locale -a 2> /dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
      echo "wine-prefix: the zh_CN.UTF-8 locale is missing (scripts/install-deps makes it)" >&2
      exit 1
    fi
    if [ -e "$prefix" ]; then stop_server; rm -rf "$prefix"; fi
    mkdir -p "$prefix"
    # The first boot, on a server of its own that ends with it: wineboot
    # returns while the programs it started (services, the setup of
    # wine.inf, the desktop) still run and write the prefix; once the server
    # has ended (-w), the prefix is made and its registry written.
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
    if ! timeout 60 "$wineserver" -w; then
      echo "wine-prefix: the first boot of $prefix did not end within 60 s; its log:" >&2
      cat "$prefix/wineboot.log" >&2
      exit 1
    fi
    start_server
    start_services
    echo "wine-prefix: $prefix ready ($("$wine" --version 2> /dev/null))"
    ;;
  serve)
    stop_server
    start_server
    ;;
  restart)
    stop_server
    start_server
    start_services
    ;;
  remove)
    stop_server || true
    rm -rf "$prefix"
    ;;
  *)
    echo "usage: wine-prefix.sh create|serve|restart|remove PREFIX" >&2
    exit 2
    ;;
esac
