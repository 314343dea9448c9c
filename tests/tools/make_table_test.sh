#!/usr/bin/env bash
# fanjian-make-table: the table it writes, and the converter with that table.
set -u
make_table=${MAKE_TABLE:?}
convert=${FANJIAN_CONVERT:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No overrides of the user running the tests.
export XDG_CONFIG_HOME=$work/config
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/shipped_table.sh"

umask 022
mkdir "$work/bin"
table=$work/bin/Big5_GB.txt
report=$("$make_table" "$table" 2>&1); rc=$?
check "exit" 0 "$rc"
[ -f "$table" ] || { echo "FAIL no table written"; echo "$report"; exit 1; }
lines=$(tr -cd '\n' < "$table" | wc -c)
check "reports the entries it wrote" "fanjian-make-table: wrote $lines entries to $table" "$(head -n 1 <<< "$report")"
check "reports what it left out" 1 "$(grep -cE '^fanjian-make-table: left out [0-9]+: [0-9]+ with names longer than four characters, [0-9]+ not held exactly by GBK' <<< "$report")"
check "readable like any new file" 644 "$(stat -c %a "$table")"

# UTF-8 after a byte order mark, every line of which GBK holds exactly, with
# CR LF breaks; its text, and its GBK form.
check_shipped_table "the table" "$table"
tail -c +4 "$table" > "$work/table.utf8"
iconv -f UTF-8 -t CP936 "$work/table.utf8" > "$work/table.gbk"

# name=value lines, names of one to four UTF-16 code units, phrases before
# the single characters.
check "entries" "" "$(perl -CSD -ne '
  chomp; s/\r\z//;
  my ($name, $value) = /\A([^=]+)=(.*)\z/ or do { print "line $.: no name=value\n"; next };
  my $units = length($name) + (() = $name =~ /[^\x{0}-\x{FFFF}]/g);
  print "line $.: $name is $units long\n" if $units > 4;
  if ($units == 1) { $first_single //= $. } elsif (defined $first_single) { print "line $.: phrase $name after the single characters\n" }
' "$work/table.utf8" | head -3)"
phrase_line=$(grep -n -m1 -x $'乾隆年間=乾隆年间\r' "$work/table.utf8" | cut -d: -f1)
single_line=$(grep -n -m1 -x $'乾=干\r' "$work/table.utf8" | cut -d: -f1)
check "the phrase 乾隆年間 is there" 1 "$([ -n "$phrase_line" ] && echo 1)"
check "乾 is there" 1 "$([ -n "$single_line" ] && echo 1)"
check "乾隆年間 comes before 乾" 1 "$([ -n "$phrase_line" ] && [ -n "$single_line" ] && [ "$phrase_line" -lt "$single_line" ] && echo 1)"

# The converter with this table converts as opencc -c t2s does.
text=$'乾隆年間\n頭髮\n'
expected=$(printf '%s' "$text" | opencc -c t2s)
check "opencc's own result" $'乾隆年间\n头发' "$expected"
check "fanjian-convert as opencc" "$expected" "$(printf '%s' "$text" | "$convert" --table "$table")"
cp "$convert" "$work/bin/"
check "the table next to fanjian-convert" "$expected" "$(printf '%s' "$text" | "$work/bin/fanjian-convert")"

# The same entries in GBK, as tables were made before, convert every name
# of the table, and a text of them all, to the same bytes; each name alone
# gives its value.
cut -d= -f1 "$work/table.utf8" | tr -d '\r' > "$work/names.txt"
tr '\n' ' ' < "$work/names.txt" > "$work/names-run.txt"
for input in names.txt names-run.txt; do
  "$convert" --table "$table" "$work/$input" > "$work/$input.utf8-table"; rc1=$?
  "$convert" --table "$work/table.gbk" "$work/$input" > "$work/$input.gbk-table"; rc2=$?
  check "$input: the UTF-8 table as its GBK form" "0 0 " "$rc1 $rc2 $(cmp "$work/$input.utf8-table" "$work/$input.gbk-table" 2>&1)"
done
check "each name gives its value" "" "$(cut -d= -f2- "$work/table.utf8" | tr -d '\r' | cmp - "$work/names.txt.utf8-table" 2>&1)"

# An existing table stays unless --force; no temporary file is left behind.
cp "$table" "$work/before"
printf 'x=y\r\n' > "$table"
err=$("$make_table" "$table" 2>&1); rc=$?
check "refuses to replace" 1 "$rc"
check "refusal message" "fanjian-make-table: $table exists; use --force to replace it" "$err"
check "table kept" "x=y" "$(tr -d '\r' < "$table")"
"$make_table" --force "$table" > /dev/null 2>&1; rc=$?
check "--force exit" 0 "$rc"
check "--force replaces" "" "$(cmp "$table" "$work/before" 2>&1)"
check "no temporary files" "Big5_GB.txt fanjian-convert" "$(ls -A "$work/bin" | tr '\n' ' ' | sed 's/ $//')"

# A folder that does not exist yet is made.
"$make_table" "$work/new/folder/Big5_GB.txt" > /dev/null 2>&1; rc=$?
check "new folder exit" 0 "$rc"
check "new folder table" "" "$(cmp "$work/new/folder/Big5_GB.txt" "$work/before" 2>&1)"

# In the sources it knows its checkout, wherever in it it lives: OUT is the
# built window's table by default, and a missing OpenCC is installed.
check "in the sources, --help names the build's table" \
  "In the sources, OUT is build/src/qt/Big5_GB.txt by default, and a missing" \
  "$("$make_table" --help | grep 'In the sources')"

# Installed (no scripts/install-deps above it), it never installs anything:
# where OpenCC is missing it names the package, exits 1 and leaves no folder
# behind. Package managers on PATH record any call.
mkdir -p "$work/installed/bin" "$work/managers" "$work/empty"
cp "$make_table" "$work/installed/bin/fanjian-make-table"
ln -s fanjian-make-table "$work/installed/bin/my-table"
for manager in apt-get apt apt-cache aptitude dpkg sudo su pkexec; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' "$manager" "$work/manager-calls" > "$work/managers/$manager"
  chmod +x "$work/managers/$manager"
done
installed() { PATH=$work/managers:$PATH "$work/installed/bin/${name:-fanjian-make-table}" "$@"; }
hint="install it (apt-get install opencc libopencc-data) and run fanjian-make-table again"

help=$(installed --help); rc=$?
check "installed --help exit" 0 "$rc"
check "installed --help names the program and the user's table" "Usage: fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|1|" \
  "$(head -n 1 <<< "$help")|$(grep -c '~/.config/fanjian/Big5_GB.txt' <<< "$help")|$(grep 'sources' <<< "$help")"

# Each case: how it is run, its exit code and message; OUT's folder must not
# appear.
out_dir=$work/made/new
missing_case() {
  local what=$1 expected=$2; shift 2
  local err rc
  err=$("$@" 2>&1); rc=$?
  check "$what: exit" 1 "$rc"
  check "$what: message" "$expected" "$err"
  check "$what: no folder left" "absent" "$([ -e "$work/made" ] && ls -R "$work/made" || echo absent)"
}
missing_case "dictionaries missing from --dictionaries" \
  "fanjian-make-table: no TSPhrases.ocd2 in $work/empty; $hint" \
  installed --dictionaries "$work/empty" "$out_dir/Big5_GB.txt"
touch "$work/empty/TSPhrases.ocd2"
missing_case "one dictionary missing" \
  "fanjian-make-table: no TSCharacters.ocd2 in $work/empty; $hint" \
  installed --dictionaries="$work/empty" "$out_dir/Big5_GB.txt"
name=my-table missing_case "named as called" \
  "my-table: no TSPhrases.ocd2 in $work/empty/none; install it (apt-get install opencc libopencc-data) and run my-table again" \
  installed --dictionaries "$work/empty/none" "$out_dir/Big5_GB.txt"

# Debian's own paths hidden in a mount namespace (root only): the package
# that provides what is missing is named.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
  hidden() {  # hidden PATH... -- COMMAND...: runs COMMAND with each PATH empty
    local mounts=""
    while [ "$1" != -- ]; do
      if [ -d "$1" ]; then mounts+="mount --bind $work/empty_dir $1 && "; else mounts+="mount --bind /dev/null $1 && "; fi
      shift
    done
    shift
    mkdir -p "$work/empty_dir"
    unshare -m sh -c "${mounts}exec \"\$@\"" sh "$@"
  }
  missing_case "no libopencc-data" \
    "fanjian-make-table: no OpenCC dictionary /usr/share/opencc/TSPhrases.ocd2 (the package libopencc-data provides it); $hint" \
    hidden /usr/share/opencc -- env PATH="$work/managers:$PATH" "$work/installed/bin/fanjian-make-table" "$out_dir/Big5_GB.txt"
  missing_case "no opencc" \
    "fanjian-make-table: no opencc_dict (the package opencc provides it); $hint" \
    hidden "$(command -v opencc_dict)" -- env PATH="$work/managers:$PATH" "$work/installed/bin/fanjian-make-table" "$out_dir/Big5_GB.txt"
  # Without HOME, the user's table goes into the home of the password database.
  pw_home=$(getent passwd "$(id -u)" | cut -d: -f6)
  mkdir -p "$work/pw_home"
  report=$(unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/pw_home" "$pw_home" \
    env -u HOME -u XDG_CONFIG_HOME PATH="$work/managers:$PATH" "$work/installed/bin/fanjian-make-table" 2>&1); rc=$?
  check "without HOME: exit" 0 "$rc"
  check "without HOME: the table in the password database's home" \
    "fanjian-make-table: wrote $lines entries to $pw_home/.config/fanjian/Big5_GB.txt|$lines" \
    "$(head -n 1 <<< "$report")|$(tr -cd '\n' < "$work/pw_home/.config/fanjian/Big5_GB.txt" 2> /dev/null | wc -c)"
else
  echo "SKIP the cases that hide Debian's paths: they need root and unshare -m"
fi

# With OpenCC there, the installed program writes the user's own table.
report=$(HOME=$work/home XDG_CONFIG_HOME= installed 2>&1); rc=$?
check "installed default OUT: exit" 0 "$rc"
check "installed default OUT" "fanjian-make-table: wrote $lines entries to $work/home/.config/fanjian/Big5_GB.txt" "$(head -n 1 <<< "$report")"
check "no package manager called" "" "$(cat "$work/manager-calls" 2> /dev/null)"

finish
