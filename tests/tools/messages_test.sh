#!/usr/bin/env bash
# fanjian-convert speaks the user's language: Simplified Chinese for zh_CN
# and zh_SG, Traditional for zh_TW and zh_HK, English otherwise, while the
# parts a script reads stay as they are (the program's name, the file's
# name, the window's own texts). FANJIAN_CONVERT is the binary, FANJIAN_LOCALE
# the build tree's share/locale. For fanjian-convert.exe, FANJIAN_WINE names
# the command that runs a Windows program, whose UI language follows LANG.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"

# Runs the converter in the language of locale $1 (zh_CN.UTF-8, C).
speak() {
  local locale=$1; shift
  if [ -n "$wine" ]; then
    [ "$locale" = C ] && locale=en_US.UTF-8  # Wine's UI language follows LANG
    FANJIAN_WINE_LANG=$locale $wine "$program" "$@"
  else env -u LANGUAGE LC_ALL="$locale" "$program" "$@"; fi
}

printf '乾=干\r\n' > "$work/table.txt"
printf 'ok\xff' > "$work/bad.txt"
bad=$work/bad.txt  # named as given, on either system

# locale | --help's first line | an unknown option | a file that is not UTF-8 | a character GBK lacks
cases=(
  "zh_CN.UTF-8|用法：fanjian-convert [--table FILE] [-f ENC] [-t ENC] [-o OUT] [FILE...]|fanjian-convert: 未知的选项 --bogus
请运行“fanjian-convert --help”查看用法。|fanjian-convert: $bad: 第 2 字节处不是 UTF-8|fanjian-convert: standard input: 无法以 GBK 写出 😀（U+1F600）：输出的第 1 行第 2 列"
  "zh_TW.UTF-8|用法：fanjian-convert [--table FILE] [-f ENC] [-t ENC] [-o OUT] [FILE...]|fanjian-convert: 未知的選項 --bogus
請執行「fanjian-convert --help」檢視用法。|fanjian-convert: $bad: 第 2 位元組處不是 UTF-8|fanjian-convert: standard input: 無法以 GBK 寫出 😀（U+1F600）：輸出的第 1 行第 2 列"
  "C|Usage: fanjian-convert [--table FILE] [-f ENC] [-t ENC] [-o OUT] [FILE...]|fanjian-convert: unknown option --bogus
Try 'fanjian-convert --help'.|fanjian-convert: $bad: not UTF-8 at byte 2|fanjian-convert: standard input: cannot write 😀 (U+1F600) in GBK: line 1, column 2 of the output"
)
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' locale help usage not_utf8 not_gbk <<< "$case"
  not_gbk=${not_gbk%$'\n'}
  check "$locale: --help" "$help" "$(speak "$locale" --help | head -n 1)"
  err=$(speak "$locale" --bogus 2>&1); rc=$?
  check "$locale: usage error" "2 $usage" "$rc $err"
  err=$(speak "$locale" --table "$work/table.txt" "$work/bad.txt" 2>&1); rc=$?
  check "$locale: a file that is not UTF-8" "1 $not_utf8" "$rc $err"
  err=$(printf '乾😀' | speak "$locale" --table "$work/table.txt" -t gbk 2>&1 >/dev/null); rc=$?
  check "$locale: a character GBK lacks" "1 $not_gbk" "$rc $err"
  # The window's own text for a missing table stays as it is.
  err=$(speak "$locale" --table "$work/none" < /dev/null 2>&1)
  check "$locale: the window's text stays" "fanjian-convert: $work/none 文件不存在！" "$err"
done

# Every line of --help is translated: none of the English one is left but
# the usage line and the sentences that name options and folders.
english=$(speak C --help)
for locale in zh_CN.UTF-8 zh_TW.UTF-8; do
  translated=$(speak "$locale" --help)
  left=$(grep -cxFf <(printf '%s\n' "$english" | grep '[a-z]\{4\} [a-z]\{4\}') <<< "$translated")
  check "$locale: --help has no English sentence left" 0 "$left"
done

if [ -z "$wine" ]; then
  locale_folder=${FANJIAN_LOCALE:?}
  # The regions by gettext's LANGUAGE (this machine has no zh_SG or zh_HK
  # locale): Singapore reads Simplified, Hong Kong Traditional.
  for region in "zh_SG 未知的选项" "zh_HK 未知的選項" "zh_MO 未知的選項" "fr_FR unknown option"; do
    err=$(LANGUAGE=${region% *} LC_ALL=en_US.UTF-8 "$program" --bogus 2>&1 | head -n 1)
    check "LANGUAGE=${region% *}" "fanjian-convert: ${region#* } --bogus" "$err"
  done
  # An install under another prefix finds its catalogues in its own
  # share/locale; a program with none beside it speaks English.
  mkdir -p "$work/prefix/bin" "$work/prefix/share" "$work/bare"
  cp "$program" "$work/prefix/bin/"; cp "$program" "$work/bare/"
  cp -r "$locale_folder" "$work/prefix/share/locale"
  err=$(LC_ALL=zh_TW.UTF-8 "$work/prefix/bin/fanjian-convert" --bogus 2>&1 | head -n 1)
  check "a prefix install finds its catalogue" "fanjian-convert: 未知的選項 --bogus" "$err"
  err=$(LC_ALL=zh_TW.UTF-8 "$work/bare/fanjian-convert" --bogus 2>&1 | head -n 1)
  check "no catalogue: English" "fanjian-convert: unknown option --bogus" "$err"
  # The system's reason comes in the language too, in UTF-8.
  err=$(speak zh_CN.UTF-8 --table "$work/table.txt" "$work/none.txt" 2>&1)
  check "the system's reason in Chinese" "fanjian-convert: $work/none.txt: 没有那个文件或目录" "$err"
fi
finish
