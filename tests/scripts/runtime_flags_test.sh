#!/usr/bin/env bash
# A runtime's options name files that exist; a compiler that has none of them, or a runtime or
# part it does not know, fails with one line on stderr and prints no options a build would take.
set -u
flags="$1"
fail() { echo "FAIL: $*"; exit 1; }

for runtime in newlib picolibc-hosted picolibc-semihost; do
  for part in compile start end; do
    out=$("$flags" "$runtime" "$part") || fail "$runtime $part failed"
    for word in $out; do
      case $word in
        /*) [ -e "$word" ] || fail "$runtime $part names $word, which does not exist" ;;
      esac
    done
  done
done

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# Each case: the compiler | the arguments | the exit status.
while IFS='|' read -r cc args status; do
  out=$(CC=$cc "$flags" $args 2>"$errors")
  rc=$?
  [ "$rc" -eq "$status" ] || fail "'$args' with CC=$cc exited $rc, not $status"
  [ -z "$out" ] || fail "'$args' with CC=$cc printed options: $out"
  [ -s "$errors" ] && [ "$(wc -l <"$errors")" -eq 1 ] ||
    fail "'$args' with CC=$cc did not fail with one line: $(cat "$errors")"
done <<'CASES'
/bin/false|newlib start|1
/bin/false|newlib end|1
/bin/false|picolibc-hosted start|1
arm-none-eabi-gcc|newlib link|2
arm-none-eabi-gcc|glibc compile|2
arm-none-eabi-gcc|newlib|2
CASES
echo "runtime-flags: every option names a file that exists; bad input fails cleanly"
