#!/usr/bin/env bash
# scripts/install-deps for a user without sudo: one line that says what to
# do, status 1, and no apt-get; with nothing missing, nothing to say. The
# system's own commands are stood in for by small scripts on PATH: a user id,
# dpkg-query's answer (every package missing, or none), and apt-get.
# Usage: install_deps_test.sh INSTALL_DEPS
set -u
. "$(dirname "$0")/../support/shell_check.sh"
install_deps=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bin=$work/bin
mkdir "$bin"
for tool in bash grep env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
stub() { printf '#!%s\n%s\n' "$(command -v bash)" "$2" > "$bin/$1"; chmod +x "$bin/$1"; }
stub id 'echo 1000'
stub apt-get "echo called >> '$work/apt-get'"
stub dpkg-query 'if [ -e "'"$work"'/all-installed" ]; then echo "install ok installed"; else echo "unknown ok not-installed"; fi'

run() { PATH=$bin "$bin/bash" "$install_deps" "$@" > "$work/out" 2> "$work/err"; echo $?; }

rc=$(run --test)
check "without sudo: status and one line" "1 1" "$rc $(wc -l < "$work/err")"
err=$(cat "$work/err")
case "$err" in
  "install-deps: installing cmake "*" needs root, and there is no sudo: run su -c '$install_deps --test' as root, or install sudo")
    pass "without sudo: what to do" ;;
  *) fail "without sudo said: $err" ;;
esac
check "without sudo: apt-get is not run" "" "$(cat "$work/apt-get" 2> /dev/null)"

touch "$work/all-installed"
rc=$(run --test)
check "nothing missing: status 0, silent" "0||" "$rc|$(cat "$work/out")|$(cat "$work/err")"
finish
