#!/usr/bin/env bash
# An install under a prefix of its own (cmake --install --prefix) finds its
# starter table, and each step of the table search answers in its turn:
# the programs' folder, the user's config and data folders, the prefix's
# share/fanjian, then the XDG_DATA_DIRS folders; with none, the converter
# says where it looked and how to make a table.
# Usage: install_test.sh BUILD_DIR
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/shipped_table.sh"
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Under a folder named fanjian, which the uninstall must not take for its own.
prefix=$work/fanjian/prefix
if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
for file in bin/fanjian bin/fanjian-convert bin/fanjian-make-table share/fanjian/Big5_GB.txt; do
  [ -s "$prefix/$file" ] || fail "no $file in the prefix"
done

# The catalogues, in the prefix's share/locale, where its programs look.
check "the prefix's catalogue" "fanjian-convert: 未知的選項 --bogus" \
  "$(LC_ALL=zh_TW.UTF-8 "$prefix/bin/fanjian-convert" --bogus 2>&1 | head -n 1)"

check_shipped_table "the prefix's starter table" "$prefix/share/fanjian/Big5_GB.txt"

# A table whose one entry tells which table answered (GBK, as tables of old).
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
marked() { mkdir -p "$(dirname "$1")"; { gbk "乾=$2"; printf '\r\n'; } > "$1"; }

export HOME=$work/home XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_DATA_DIRS=$work/dirs/a:$work/dirs/b
convert() { printf '乾' | "$prefix/bin/fanjian-convert" 2>&1; }

# The starter table of the prefix, untouched: the install finds its own.
check "the prefix's starter table" "干" "$(convert)"
starter=$work/starter.txt
mv "$prefix/share/fanjian/Big5_GB.txt" "$starter"

# Every step holds a table; each case takes the one that answered away, so
# that the next step answers.
marked "$prefix/bin/Big5_GB.txt" exe
marked "$HOME/.config/fanjian/Big5_GB.txt" config
marked "$HOME/.local/share/fanjian/Big5_GB.txt" data
cp "$starter" "$prefix/share/fanjian/Big5_GB.txt"
marked "$work/dirs/a/fanjian/Big5_GB.txt" dirs-a
marked "$work/dirs/b/fanjian/Big5_GB.txt" dirs-b
cases=(
  "the programs' folder|exe|$prefix/bin/Big5_GB.txt"
  "\$XDG_CONFIG_HOME, by default ~/.config/fanjian|config|$HOME/.config/fanjian/Big5_GB.txt"
  "\$XDG_DATA_HOME, by default ~/.local/share/fanjian|data|$HOME/.local/share/fanjian/Big5_GB.txt"
  "the prefix's share/fanjian|干|$prefix/share/fanjian/Big5_GB.txt"
  "the first XDG_DATA_DIRS folder|dirs-a|$work/dirs/a/fanjian/Big5_GB.txt"
  "the second XDG_DATA_DIRS folder|dirs-b|$work/dirs/b/fanjian/Big5_GB.txt"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what expected table <<< "$entry"
  check "$what" "$expected" "$(convert)"
  rm "$table"
done

# No table anywhere: where it looked, and how to make one (rc 2).
err=$(convert); rc=$?
check "no table: exit" 2 "$rc"
check "no table: message" \
  "fanjian-convert: no Big5_GB.txt next to the program, in ~/.config/fanjian or the data folders; make one with fanjian-make-table" "$err"

# The variables' own folders, and their defaults.
marked "$work/config/fanjian/Big5_GB.txt" xdg-config
marked "$work/data/fanjian/Big5_GB.txt" xdg-data
check "XDG_DATA_HOME named" "xdg-data" "$(XDG_DATA_HOME=$work/data convert)"
check "XDG_CONFIG_HOME named, before XDG_DATA_HOME" "xdg-config" "$(XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data convert)"
check "XDG_CONFIG_HOME in the message" \
  "fanjian-convert: no Big5_GB.txt next to the program, in $work/none/fanjian or the data folders; make one with fanjian-make-table" \
  "$(XDG_CONFIG_HOME=$work/none convert)"

# Without HOME, the user's folder is the password database's home (here
# bound to a folder of the test's in a mount namespace: root only).
if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
  pw_home=$(getent passwd "$(id -u)" | cut -d: -f6)
  marked "$work/pw_home/.config/fanjian/Big5_GB.txt" pw-home
  out=$(printf '乾' | unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/pw_home" "$pw_home" \
    env -u HOME "$prefix/bin/fanjian-convert" 2>&1)
  check "HOME unset: the password database's home" "pw-home" "$out"
  out=$(printf '乾' | unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/pw_home" "$pw_home" \
    env HOME= "$prefix/bin/fanjian-convert" 2>&1)
  check "HOME empty: the password database's home" "pw-home" "$out"
else
  echo "SKIP the HOME-less cases: they need root and unshare -m"
fi

# The installed table maker writes the user's table, which is then found.
rm -rf "$HOME"
"$prefix/bin/fanjian-make-table" > /dev/null 2>&1; rc=$?
check "fanjian-make-table: exit" 0 "$rc"
check "fanjian-make-table's table is found" "干" "$(convert)"
check_shipped_table "fanjian-make-table's table" "$HOME/.config/fanjian/Big5_GB.txt"

# bash-completion finds the completion in the prefix's share/ as a data
# folder (as it finds ~/.local/share's for an install into ~/.local).
loaded=$(XDG_DATA_DIRS=$prefix/share bash -c '. /usr/share/bash-completion/bash_completion &&
  __load_completion fanjian-convert && complete -p fanjian-convert' 2>&1)
check "bash completion from the prefix" "complete -F _fanjian_convert fanjian-convert" "$loaded"

# --help lists the search order.
help=$("$prefix/bin/fanjian-convert" --help)
check "--help lists the order" 1 "$(grep -c 'XDG_DATA_DIRS' <<< "$help")"

# The uninstall target removes what the install put there, and the folders
# of fanjian's own that it leaves empty; another program's files and the
# shared folders stay. A staged install since (DESTDIR, as cpack's for the
# package) is not what it removes: its files are a package manager's.
touch "$prefix/bin/other-program"
mkdir -p "$prefix/share/man/man1" && touch "$prefix/share/man/man1/other-program.1"
DESTDIR=$work/stage cmake --install "$build" --prefix /usr > "$work/stage.log" 2>&1 || fail "staged install: $(cat "$work/stage.log")"
staged=$(find "$work/stage" -type f | wc -l)
if cmake --build "$build" --target uninstall > "$work/uninstall.log" 2>&1; then
  left=$(cd "$prefix" && find . -mindepth 1 \( -type f -o -type l -o -path '*fanjian*' \) | sort | tr '\n' ' ')
  check "uninstall leaves only other programs' files" "./bin/other-program ./share/man/man1/other-program.1 " "$left"
  check "uninstall leaves a staged install alone" "$staged" "$(find "$work/stage" -type f | wc -l)"
else
  fail "uninstall: $(cat "$work/uninstall.log")"
fi

finish
