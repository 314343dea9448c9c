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
# Gone before the next test, which finds a lasting server again, as the
# prefix's was: one that a program starts ends three seconds after its last
# program, and a program that starts in that moment loses its connection.
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2> /dev/null
WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2> /dev/null
bash "$(dirname "$0")/wine-prefix.sh" restart "$prefix"
exit "$status"
