#!/usr/bin/env bash
# fanjian-make-table --conversion: each of OpenCC's chains flattened into one
# table, which fanjian-convert's walk converts as opencc -c does.
set -u
make_table=${MAKE_TABLE:?}
convert=${FANJIAN_CONVERT:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"
export XDG_CONFIG_HOME=$work/config

# Phrases that tell the conversions apart, through Debian's dictionaries:
# conversion | text | what fanjian-convert and opencc -c both give.
cases="t2s|看著 軟體 滑鼠 衞生 裏面|看著 软体 滑鼠 衞生 里面
tw2s|看著 著名 軟體 滑鼠 衞生 裏面|看着 著名 软体 滑鼠 衞生 里面
tw2sp|看著 軟體 滑鼠 程式 伺服器 乾隆|看着 软件 鼠标 程序 服务器 乾隆
hk2s|看著 軟體 衞生 裏面 裡面|看著 软体 卫生 里面 里面
s2t|干 干涉 乾燥 树干 干部 里面|幹 干涉 乾燥 樹幹 幹部 裏面"
while IFS='|' read -r conversion text expected; do
  table=$work/$conversion.txt
  report=$("$make_table" --conversion "$conversion" "$table" 2>&1); rc=$?
  check "$conversion: exit" 0 "$rc"
  lines=$(tr -cd '\n' < "$table" 2> /dev/null | wc -c)
  check "$conversion: reports the entries it wrote" "fanjian-make-table: wrote $lines entries to $table" "$(head -n 1 <<< "$report")"
  check "$conversion: a byte order mark, CR LF lines" "efbbbf|" \
    "$(head -c 3 "$table" | od -An -tx1 | tr -d ' \n')|$(tail -c +4 "$table" | perl -ne 'print "line $.\n" unless /\A[^\r\n=]+=[^\r\n]*\r\n\z/' | head -3)"
  check "$conversion: opencc's own result" "$expected" "$(printf '%s\n' "$text" | opencc -c "$conversion")"
  check "$conversion: fanjian-convert as opencc" "$expected" "$(printf '%s\n' "$text" | "$convert" --table "$table")"
done <<< "$cases"
check "the default is t2s" "" "$("$make_table" "$work/default.txt" > /dev/null 2>&1; cmp "$work/default.txt" "$work/t2s.txt" 2>&1)"
check "t2s keeps to GBK in its values" "" \
  "$(tail -c +4 "$work/t2s.txt" | iconv -f UTF-8 -t CP936 2> /dev/null | iconv -f CP936 -t UTF-8 | cmp - <(tail -c +4 "$work/t2s.txt") 2>&1)"

# A chain of small dictionaries of one's own (--dictionaries), which tw2s
# reads: the later stage's phrase 乾隆 reached through the first stage's 乹,
# 著名 kept by the first stage's phrase while 著 alone becomes 着, a value
# outside GBK kept whole, and the names that are left out and why.
dicts=$work/dicts
mkdir "$dicts"
dictionary() {  # dictionary NAME LINES: NAME.ocd2 from tab-separated lines
  printf '%s' "$2" > "$work/$1.txt"
  opencc_dict -i "$work/$1.txt" -o "$dicts/$1.ocd2" -f text -t ocd2
}
dictionary TWVariantsRevPhrases $'著名\t著名\n'
dictionary TWVariantsRev $'乹\t乾\n著\t着\n'
dictionary TSPhrases $'乾隆\t乾隆\n一二三四五\t12345\n'
dictionary TSCharacters $'乾\t干 乾\n着\t着\n鍚\t𫔀\n𠮷\t吉\n'
report=$("$make_table" --conversion tw2s --dictionaries "$dicts" "$work/own.txt" 2>&1); rc=$?
check "own dictionaries: exit" 0 "$rc"
check "own dictionaries: what it left out" \
  "fanjian-make-table: left out 2: 1 with names longer than four characters, 1 with names outside GBK" "$(sed -n 2p <<< "$report")"
sorted() { LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }
check "own dictionaries: entries" "$(printf '%s\n' 乾隆=乾隆 乹隆=乾隆 著名=著名 乹=干 著=着 乾=干 着=着 鍚=𫔀 | sorted)" \
  "$(tail -c +4 "$work/own.txt" | tr -d '\r' | sorted)"
text='乹隆 著名 看著 鍚'
expected='乾隆 著名 看着 𫔀'
check "own dictionaries: fanjian-convert" "$expected" "$(printf '%s\n' "$text" | "$convert" --table "$work/own.txt")"

# A dictionary of the chain that is missing is named, and no table is made.
rm "$dicts/TWVariantsRev.ocd2"
err=$("$make_table" --conversion tw2s --dictionaries "$dicts" "$work/none.txt" 2>&1); rc=$?
check "missing dictionary: exit" 1 "$rc"
check "missing dictionary: message" \
  "fanjian-make-table: no TWVariantsRev.ocd2 in $dicts; install it (apt-get install opencc libopencc-data) and run fanjian-make-table again" "$err"
check "missing dictionary: no table" absent "$([ -e "$work/none.txt" ] && echo there || echo absent)"
# t2s does not need it.
"$make_table" --dictionaries "$dicts" "$work/t2s-own.txt" > /dev/null 2>&1; rc=$?
check "t2s without the chain's dictionaries: exit" 0 "$rc"

# A conversion it does not know is bad usage.
err=$("$make_table" --conversion t2tw "$work/none.txt" 2>&1); rc=$?
check "unknown conversion: exit" 2 "$rc"
check "unknown conversion: message" "fanjian-make-table: unknown conversion t2tw (t2s, tw2s, tw2sp, hk2s or s2t)" "$(head -n 1 <<< "$err")"

# Installed, without opencc (hidden in a mount namespace; root only), a chain
# names its package; t2s needs only opencc_dict.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
  mkdir "$work/bin"
  cp "$make_table" "$work/bin/fanjian-make-table"
  hide_opencc() { unshare -m sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$(command -v opencc)" "$work/bin/fanjian-make-table" "$@"; }
  err=$(hide_opencc --conversion hk2s "$work/none.txt" 2>&1); rc=$?
  check "no opencc: exit" 1 "$rc"
  check "no opencc: message" \
    "fanjian-make-table: no opencc (the package opencc provides it); install it (apt-get install opencc libopencc-data) and run fanjian-make-table again" "$err"
  hide_opencc "$work/t2s-no-opencc.txt" > /dev/null 2>&1; rc=$?
  check "no opencc, t2s: exit" 0 "$rc"
else
  echo "SKIP the case that hides opencc: it needs root and unshare -m"
fi

finish
