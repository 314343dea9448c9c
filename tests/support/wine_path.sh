# Paths between Linux and the Windows programs run under Wine, for the shell
# tests of the Windows build. Source it with $wine set (the command that runs
# a Windows program).
#
# windows_path [-u] PATH: PATH as Windows programs name it (winepath -w), or
# with -u a Windows path as Linux names it. A path always has a form: where
# winepath gives none, it says so on standard error with what it saw.
windows_path() {
  local flag=-w form status errors
  if [ "$1" = -u ]; then
    flag=-u
    shift
  fi
  errors=$(mktemp)
  form=$($wine winepath "$flag" "$1" 2> "$errors" | tr -d '\r'; exit "${PIPESTATUS[0]}")
  status=$?
  if [ -z "$form" ]; then
    echo "windows_path: winepath $flag '$1' gave no path (status $status): $(cat "$errors")" >&2
    rm -f "$errors"
    return 1
  fi
  rm -f "$errors"
  printf '%s\n' "$form"
}
