# The checks of a table that the project ships or that fanjian-make-table
# writes: a UTF-8 byte order mark, then UTF-8 that decodes, in name=value
# lines with CR LF breaks, every character of which GBK holds (so that it
# converts as its GBK form would). Source shell_check.sh first, then call
# `check_shipped_table WHAT FILE`.
check_shipped_table() {
  local what=$1 table=$2 body
  check "$what: a UTF-8 byte order mark first" efbbbf "$(head -c 3 "$table" | od -An -tx1 | tr -d ' \n')"
  body=$(mktemp)
  tail -c +4 "$table" > "$body"
  check "$what: UTF-8 after it" 0 "$(iconv -f UTF-8 -t UTF-8 "$body" > /dev/null 2>&1; echo $?)"
  check "$what: GBK holds every character" "" "$(iconv -f UTF-8 -t CP936 "$body" 2>/dev/null | iconv -f CP936 -t UTF-8 | cmp - "$body" 2>&1)"
  check "$what: name=value lines with CR LF breaks" "" \
    "$(perl -ne 'print "line $.\n" unless /\A[^\r\n=]+=[^\r\n]+\r\n\z/' "$body" | head -3)"
  check "$what: over 1,000 entries" yes "$([ "$(tr -cd '\n' < "$body" | wc -c)" -gt 1000 ] && echo yes)"
  rm -f "$body"
}
