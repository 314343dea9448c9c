# The checks of the shell tests. Source it, call `check NAME EXPECTED ACTUAL`
# for each result (or `pass WHAT` and `fail WHAT` where the test tells the
# outcome itself), and end with `finish`, which prints the counts and fails
# when any check did.
passed=0 failed=0

check() {
  if [ "$2" == "$3" ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"; fi
}

pass() { passed=$((passed + 1)); echo "PASS $*"; }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
