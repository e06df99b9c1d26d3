#!/bin/sh
# Plays the built program with a standard output that fails, and checks that
# it stops at once with the reason on standard error and status 74; or, for a
# broken pipe with SIGPIPE at its default, that the signal ends it.
#
#   sh output_failure.sh CASE WORK_DIR [EMULATOR...] PROGRAM
#
# CASE is one of:
#   full          standard output is a full disk (/dev/full)
#   closed        standard output is not open at all
#   broken_pipe   a pipe whose reader has gone, with SIGPIPE ignored
#   broken_pipe_default_signal   the same with SIGPIPE at its default
set -u
case_name=$1
work_dir=$2
shift 2
# The program's files are bounded, so that one that writes without end stops.
bounded_output="$(dirname "$0")/bounded_output.sh"

mkdir -p "$work_dir"
input="$work_dir/input"
errors="$work_dir/errors"
keys="$work_dir/keys"
printf 'i\n' >"$input"

message_start="ponderoo: cannot write to standard output:"
case $case_name in
full)
  sh "$bounded_output" "$@" <"$input" >/dev/full 2>"$errors"
  status=$?
  expected_errors="$message_start No space left on device"
  ;;
closed)
  # Without the builder's preloaded library, if any (libfaketime, to move
  # the clock): a file it opens would land on the closed descriptor, and the
  # game's writes would go there.
  env -u LD_PRELOAD sh "$bounded_output" "$@" <"$input" >&- 2>"$errors"
  status=$?
  expected_errors="$message_start Bad file descriptor"
  ;;
broken_pipe | broken_pipe_default_signal)
  if [ "$case_name" = broken_pipe ]; then
    signal_option=--ignore-signal=PIPE
  else
    signal_option=--default-signal=PIPE
  fi
  # The program's input is a FIFO that the reader of its output opens only
  # once it has closed its end of the pipe, so the program starts with no
  # one left to read what it writes.
  rm -f "$keys"
  mkfifo "$keys"
  {
    env "$signal_option" sh "$bounded_output" "$@" <"$keys" 2>"$errors"
    echo $? >"$work_dir/status"
  } | {
    exec <&-
    printf 'p\n' >"$keys"
  }
  status=$(cat "$work_dir/status")
  expected_errors="$message_start Broken pipe"
  ;;
*)
  echo "unknown case '$case_name'"
  exit 2
  ;;
esac

failures=""
if [ "$case_name" = broken_pipe_default_signal ]; then
  if [ "$status" -le 128 ] || [ "$(kill -l "$status")" != PIPE ]; then
    failures="$failures  status $status, expected death by SIGPIPE
"
  fi
else
  if [ "$status" -ne 74 ]; then
    failures="$failures  status $status, expected 74
"
  fi
  # The message must be the whole of standard error, one line ended by a
  # line break; $(...) drops that break, so the bytes are counted too.
  if [ "$(cat "$errors")" != "$expected_errors" ] ||
    [ "$(wc -c <"$errors")" -ne $((${#expected_errors} + 1)) ]; then
    failures="$failures  standard error is not the one line: $expected_errors
"
  fi
fi

if [ -n "$failures" ]; then
  printf 'output failure %s:\n%s--- standard error ---\n' "$case_name" "$failures"
  cat "$errors"
  exit 1
fi
echo "output failure $case_name: as expected"
