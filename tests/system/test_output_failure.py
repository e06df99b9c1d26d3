"""The built program with a standard output that fails: it stops at once with
the reason on standard error and status 74; or, for a broken pipe with
SIGPIPE at its default, the signal ends it."""

import errno
import os
import signal

from conftest import CLOSED

KEYS = b"p\n"

def expect_write_failure(result, game_texts, error):
    result.expect_status(74)
    assert result.stderr == (game_texts["output_failed"] + os.strerror(error)
                             + "\n").encode(), result.describe()

def test_full(run, program, game_texts):
    with open("/dev/full", "wb") as full:
        result = run(program, stdin=KEYS, stdout=full)
    expect_write_failure(result, game_texts, errno.ENOSPC)

def test_closed(run, program, game_texts):
    # Without a preloaded library (libfaketime, say): a file it opens would
    # land on the closed descriptor, and the game's writes would go there.
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    result = run(program, stdin=KEYS, stdout=CLOSED, env=environment)
    expect_write_failure(result, game_texts, errno.EBADF)

def run_with_broken_pipe(run, program, **arguments):
    # The read end is closed before the game starts, so no process ever holds
    # it: the game's very first write meets a pipe without a reader.
    reader, writer = os.pipe()
    os.close(reader)
    try:
        return run(program, stdin=KEYS, stdout=writer, **arguments)
    finally:
        os.close(writer)

def test_broken_pipe(run, program, game_texts):
    result = run_with_broken_pipe(run, program, ignore_signals=(signal.SIGPIPE,))
    expect_write_failure(result, game_texts, errno.EPIPE)

def test_broken_pipe_default_signal(run, program):
    result = run_with_broken_pipe(run, program)
    assert result.signal == signal.SIGPIPE, result.describe()
