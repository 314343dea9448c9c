# The examples of the man page of fanjian-make-table, through a ready-made
# table of each conversion. Source shell_check.sh first, then call
# `check_conversion_tables WHAT CONVERT WORK`, where `CONVERT NAME FILE`
# prints FILE converted with the table NAME.txt, and WORK is a folder for
# the inputs.
check_conversion_tables() {
  local what=$1 convert=$2 work=$3 conversion text expected
  while IFS='|' read -r conversion text expected; do
    printf '%s' "$text" > "$work/example.txt"
    check "$what $conversion.txt: $text" "$expected" "$("$convert" "$conversion" "$work/example.txt")"
  done <<'EOF_CASES'
t2s|頭髮 看著 衞生|头发 看著 衞生
tw2s|看著 軟體|看着 软体
tw2sp|軟體 滑鼠|软件 鼠标
hk2s|衞生|卫生
s2t|树干 干涉|樹幹 干涉
EOF_CASES
}
