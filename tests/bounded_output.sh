#!/bin/sh
# Runs a command with the files it writes bounded to a size that no game's
# output comes near, so that a program that writes without end is stopped
# there instead of filling the disk, and says so. Every test that runs the
# program runs it through this.
#
#   sh bounded_output.sh COMMAND [ARGUMENT...]
#
# The bound is on each file the command writes (RLIMIT_FSIZE); pipes and
# terminals are not files and have their own ends. The command's status is
# passed on, and a death by a signal as the same death.
set -u
# A whole game writes about 10 KB, and 56 bytes more for each bad menu key.
limit=$((4 * 1024 * 1024))

# A POSIX shell counts the bound in blocks of 512 bytes.
ulimit -f $((limit / 512))
"$@"
status=$?
if [ "$status" -gt 128 ]; then
  signal=$(kill -l "$status")
  if [ "$signal" = XFSZ ]; then
    echo "bounded_output.sh: $* wrote $limit bytes into a file and was" \
      "stopped there: it would have written without end" >&2
  fi
  trap - "$signal"
  kill -s "$signal" $$
fi
exit "$status"
