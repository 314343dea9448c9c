#!/usr/bin/env bash
# bash completion of fanjian-convert and fanjian-make-table, as bash-completion
# runs it: the words of a line go to the completion function, which fills
# COMPREPLY.
# Usage: completion_test.sh COMPLETIONS_FOLDER
set -u
. "$(dirname "$0")/../support/shell_check.sh"
completions=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. /usr/share/bash-completion/bash_completion || { echo "FAIL: no bash-completion"; exit 1; }
. "$completions/fanjian-convert"
. "$completions/fanjian-make-table"

# Completes LINE (its last word is completed; a line ending in a space
# completes a new word) and prints the sorted candidates on one line. Words
# are split as bash splits them: at spaces, and around '='.
complete_line() {
  local line=$1 word
  local -a split=()
  read -ra split <<< "$line"
  COMP_WORDS=()
  for word in "${split[@]}"; do
    if [[ $word == --*=* ]]; then COMP_WORDS+=("${word%%=*}" "=" "${word#*=}")
    else COMP_WORDS+=("$word"); fi
  done
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\).*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

cd "$work" || exit 1
mkdir folder
touch -- a.txt b.txt -dash.txt
encodings="BIG5 BIG5-HKSCS CP936 CP950 GB18030 GBK UTF-16 UTF-16BE UTF-16LE UTF-8"
cases=(
  "fanjian-convert --|-- --dry-run --from= --help --in-place --jobs= --output-dir= --output= --recursive --rename --table= --to= --version"
  "fanjian-convert --t|--table= --to="
  "fanjian-convert -|-- --dry-run --from= --help --in-place --jobs= --output-dir= --output= --recursive --rename --table= --to= --version -f -i -j -n -o -r -t"
  "fanjian-convert -f |$encodings"
  "fanjian-convert --from |$encodings"
  "fanjian-convert --from=|$encodings"
  "fanjian-convert -t UTF-16|UTF-16 UTF-16BE UTF-16LE"
  "fanjian-convert --to=GB|GB18030 GBK"
  "fanjian-convert -f BIG5 -t |$encodings"
  "fanjian-convert -f big|big5 big5-hkscs"
  "fanjian-convert --to=utf-16l|utf-16le"
  "fanjian-convert -t Gb|gb18030 gbk"
  "fanjian-convert -t GB1|GB18030"
  "fanjian-convert -f latin|"
  "fanjian-convert --table |-dash.txt a.txt b.txt folder"
  "fanjian-convert --table=a|a.txt"
  "fanjian-convert -o |-dash.txt a.txt b.txt folder"
  "fanjian-convert |-dash.txt a.txt b.txt folder"
  "fanjian-convert --table a.txt b|b.txt"
  "fanjian-convert -- -|-dash.txt"
  "fanjian-convert --version |"
  "fanjian-make-table --|-- --conversion= --dictionaries= --force --help --no-overrides --overrides="
  "fanjian-make-table --conversion |hk2s s2t t2s tw2s tw2sp"
  "fanjian-make-table --conversion=tw|tw2s tw2sp"
  "fanjian-make-table --dictionaries |folder"
  "fanjian-make-table --overrides |-dash.txt a.txt b.txt folder"
  "fanjian-make-table --force |-dash.txt a.txt b.txt folder"
)
for entry in "${cases[@]}"; do
  line=${entry%%|*} expected=${entry#*|}
  check "completes '$line'" "$expected" "$(complete_line "$line")"
done

finish
