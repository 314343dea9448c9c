#!/usr/bin/env bash
# Runs a Windows program of the test run's prefix on the X display of
# x11-session.sh: the prefix's server starts again, so that Wine's desktop
# process serves this display, and again at the end for the tests without a
# display. Exits with the program's status.
# Usage: on_display.sh WINEPREFIX COMMAND [ARG...]
set -u
prefix=$1
shift
here=$(dirname "$0")
bash "$here/wine-prefix.sh" serve "$prefix" || exit 1
"$@"
status=$?
bash "$here/wine-prefix.sh" restart "$prefix" || exit 1
exit "$status"
