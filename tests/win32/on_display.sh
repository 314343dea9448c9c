#!/usr/bin/env bash
# Runs a Windows program of the test run's prefix on the X display of
# x11-session.sh: the prefix's server starts again, so that Wine's desktop
# process serves this display, and stops at the end. Exits with the
# program's status.
# Usage: on_display.sh WINEPREFIX COMMAND [ARG...]
set -u
prefix=$1
shift
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2> /dev/null
WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2> /dev/null
"$@"
status=$?
# Gone before the next test starts a server of its own.
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2> /dev/null
WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2> /dev/null
exit "$status"
