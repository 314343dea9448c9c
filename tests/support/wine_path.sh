# Paths between Linux and the Windows programs run under Wine, for the shell
# tests of the Windows build. Source it with $wine set (the command that runs
# a Windows program).
#
# windows_path [-u] PATH: PATH as Windows programs name it (winepath -w), or
# with -u a Windows path as Linux names it. Wine now and then ends a program
# at its start with nothing written; a path always has a form, so an empty
# answer is asked again, three times at most.
windows_path() {
  local flag=-w form _
  if [ "$1" = -u ]; then
    flag=-u
    shift
  fi
  for _ in 1 2 3; do
    form=$($wine winepath "$flag" "$1" 2> /dev/null | tr -d '\r')
    if [ -n "$form" ]; then
      printf '%s\n' "$form"
      return 0
    fi
  done
  return 1
}
