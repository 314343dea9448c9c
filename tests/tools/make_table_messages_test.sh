#!/usr/bin/env bash
# fanjian-make-table speaks the user's language, from the catalogues of its
# own install (share/locale beside its bin folder): Simplified Chinese under
# zh_CN, Traditional under zh_TW, English in the C locale; its name and the
# files' names stay as they are. MAKE_TABLE is src/tools/fanjian-make-table,
# FANJIAN_LOCALE the build tree's share/locale.
set -u
script=${MAKE_TABLE:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"

# An install under a prefix of its own, and a copy with no catalogue beside it.
mkdir -p "$work/prefix/bin" "$work/prefix/share" "$work/bare"
cp "$script" "$work/prefix/bin/fanjian-make-table"
cp "$script" "$work/bare/fanjian-make-table"
cp -r "${FANJIAN_LOCALE:?}" "$work/prefix/share/locale"
export XDG_CONFIG_HOME=$work/config
make_table() { local locale=$1; shift; env -u LANGUAGE LC_ALL="$locale" "$work/prefix/bin/fanjian-make-table" "$@"; }

# The counts of a real table, from the English run, for the other languages.
english=$(make_table C --no-overrides "$work/C.txt" 2>&1); rc=$?
check "C: a table" 0 "$rc"
read -r written left too_long not_gbk <<< "$(sed -n 's/.*wrote \([0-9]*\) entries.*/\1/p; s/.*left out \([0-9]*\): \([0-9]*\) with .*, \([0-9]*\) not held.*/\1 \2 \3/p' <<< "$english" | tr '\n' ' ')"

# locale | the first line of --help | a bad option | no dictionaries | a table made
cases=(
  "zh_CN.UTF-8|用法：fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|fanjian-make-table: 未知的选项 --bogus
用法：fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|fanjian-make-table: $work/none 中没有 TSPhrases.ocd2；请安装它（apt-get install opencc libopencc-data），再运行 fanjian-make-table|fanjian-make-table: 已把 $written 条写入 $work/zh_CN.UTF-8.txt
fanjian-make-table: 略去 $left 条：$too_long 条的名称超过四个字符，$not_gbk 条 GBK 不能精确表示"
  "zh_TW.UTF-8|用法：fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|fanjian-make-table: 未知的選項 --bogus
用法：fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|fanjian-make-table: $work/none 中沒有 TSPhrases.ocd2；請安裝它（apt-get install opencc libopencc-data），再執行 fanjian-make-table|fanjian-make-table: 已把 $written 條寫入 $work/zh_TW.UTF-8.txt
fanjian-make-table: 略去 $left 條：$too_long 條的名稱超過四個字元，$not_gbk 條 GBK 不能精確表示"
  "C|Usage: fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|fanjian-make-table: unknown option --bogus
Usage: fanjian-make-table [--force] [--conversion NAME] [--overrides FILE] [--dictionaries DIR] [OUT]|fanjian-make-table: no TSPhrases.ocd2 in $work/none; install it (apt-get install opencc libopencc-data) and run fanjian-make-table again|$english"
)
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' locale help usage missing made <<< "$case"
  made=${made%$'\n'}
  check "$locale: --help" "$help" "$(make_table "$locale" --help | head -n 1)"
  err=$(make_table "$locale" --bogus 2>&1); rc=$?
  check "$locale: a bad option" "2 $usage" "$rc $err"
  err=$(make_table "$locale" --dictionaries "$work/none" "$work/x.txt" 2>&1); rc=$?
  check "$locale: no dictionaries" "1 $missing" "$rc $err"
  [ "$locale" = C ] && continue
  out=$(make_table "$locale" --no-overrides "$work/$locale.txt" 2>&1); rc=$?
  check "$locale: a table made" "0 $made" "$rc $out"
  check "$locale: the same table" yes "$(cmp -s "$work/C.txt" "$work/$locale.txt" && echo yes)"
done

# Every line of --help is translated but the usage line.
english_help=$(make_table C --help)
for locale in zh_CN.UTF-8 zh_TW.UTF-8; do
  left_lines=$(grep -cxFf <(grep '[a-z]\{4\} [a-z]\{4\}' <<< "$english_help") <<< "$(make_table "$locale" --help)")
  check "$locale: --help has no English sentence left" 0 "$left_lines"
done

err=$(LC_ALL=zh_TW.UTF-8 "$work/bare/fanjian-make-table" --bogus 2>&1 | head -n 1)
check "no catalogue: English" "fanjian-make-table: unknown option --bogus" "$err"
finish
