#!/bin/sh
# Plays the built program with a standard input that cannot be read, and
# checks that it stops at once with the reason on standard error and status
# 74, instead of taking the failure for the end of the input.
#
#   sh input_failure.sh CASE WORK_DIR [EMULATOR...] PROGRAM
#
# CASE is one of:
#   directory    standard input is a directory
#   closed       standard input is not open at all
#   write_only   standard input is open for writing only
set -u
case_name=$1
work_dir=$2
shift 2
# The program's files are bounded, so that one that writes without end stops.
bounded_output="$(dirname "$0")/bounded_output.sh"

mkdir -p "$work_dir"
errors="$work_dir/errors"
output="$work_dir/output"

message_start="ponderoo: cannot read standard input:"
case $case_name in
directory)
  sh "$bounded_output" "$@" <"$work_dir" >"$output" 2>"$errors"
  status=$?
  expected_errors="$message_start Is a directory"
  ;;
closed)
  # Without the builder's preloaded library, if any (libfaketime, to move
  # the clock): a file it opens would land on the closed descriptor, and the
  # game would read that.
  env -u LD_PRELOAD sh "$bounded_output" "$@" <&- >"$output" 2>"$errors"
  status=$?
  expected_errors="$message_start Bad file descriptor"
  ;;
write_only)
  "$@" 0>"$work_dir/input" >"$output" 2>"$errors"
  status=$?
  expected_errors="$message_start Bad file descriptor"
  ;;
*)
  echo "unknown case '$case_name'"
  exit 2
  ;;
esac

failures=""
if [ "$status" -ne 74 ]; then
  failures="$failures  status $status, expected 74
"
fi
# The message must be the whole of standard error, one line ended by a line
# break; $(...) drops that break, so the bytes are counted too.
if [ "$(cat "$errors")" != "$expected_errors" ] ||
  [ "$(wc -c <"$errors")" -ne $((${#expected_errors} + 1)) ]; then
  failures="$failures  standard error is not the one line: $expected_errors
"
fi
# The game stops at its first read, the menu's, and ends the menu's line.
if [ "$(tail -c 2 "$output")" != ":" ] ||
  [ "$(tail -c 1 "$output" | od -An -c | tr -d ' ')" != '\n' ]; then
  failures="$failures  the output does not end with the menu's prompt and a line break
"
fi

if [ -n "$failures" ]; then
  printf 'input failure %s:\n%s--- standard error ---\n' "$case_name" "$failures"
  cat "$errors"
  exit 1
fi
echo "input failure $case_name: as expected"
