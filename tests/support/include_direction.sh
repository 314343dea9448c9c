#!/usr/bin/env bash
# Checks that every project include in src/ runs downwards:
# platform <- text <- engine <- app <- qt, win32, tools. A file may include its own
# folder and those below it, never one above it or a program beside it; a
# program (qt, win32, tools) includes only app/, its own folder and the
# program entry (platform/program_main.h): app is its one door.
# Usage: include_direction.sh [SRC]   (default: the src/ beside tests/)
set -u
src=${1:-$(cd "$(dirname "$0")/../../src" && pwd)}

# The rank of each folder; the programs share the top rank but may not
# include each other.
rank() {
  case "$1" in
    platform) echo 0 ;;
    text) echo 1 ;;
    engine) echo 2 ;;
    app) echo 3 ;;
    qt | win32 | tools) echo 4 ;;
    *) echo "" ;;
  esac
}

failed=0
while IFS= read -r line; do
  file=${line%%:*}
  included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<< "${line#*:}")
  from=${file#"$src"/}
  from=${from%%/*}
  to=${included%%/*}
  [ "$to" = "$included" ] && continue  # a generated header such as ui_Unit1.h
  from_rank=$(rank "$from") to_rank=$(rank "$to")
  if [ -z "$from_rank" ] || [ -z "$to_rank" ]; then
    echo "include_direction: ${file#"$src"/} includes $included, outside the layers" >&2
    failed=1
  elif [ "$to_rank" -gt "$from_rank" ] || { [ "$to_rank" -eq 4 ] && [ "$to" != "$from" ]; }; then
    echo "include_direction: ${file#"$src"/} ($from) includes $included ($to), which is above it" >&2
    failed=1
  elif [ "$from_rank" -eq 4 ] && [ "$to" != "$from" ] && [ "$to" != app ] && [ "$included" != platform/program_main.h ]; then
    echo "include_direction: ${file#"$src"/} ($from) includes $included: a program goes through app/" >&2
    failed=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include "' "$src" | sed -E 's/^([^:]+):[0-9]+:/\1:/')

[ "$failed" -eq 0 ] && echo "include_direction: every include in $src runs downwards, and the programs go through app/"
exit "$failed"
