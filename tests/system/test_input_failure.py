"""The built program with a standard input that cannot be read: it stops at
its first read, the menu's, with the reason on standard error and status 74,
instead of taking the failure for the end of the input."""

import errno
import os

from conftest import CLOSED

def expect_read_failure(result, game_texts, error):
    result.expect_status(74)
    assert result.stderr == (game_texts["input_failed"] + os.strerror(error)
                             + "\n").encode(), result.describe()
    # The game ends the menu's line as it stops.
    assert result.stdout == game_texts["title_and_menu"].encode() + b"\n"

def test_directory(run, program, game_texts, scratch):
    descriptor = os.open(scratch, os.O_RDONLY)
    try:
        result = run(program, stdin=descriptor)
    finally:
        os.close(descriptor)
    expect_read_failure(result, game_texts, errno.EISDIR)

def test_closed(run, program, game_texts):
    # Without a preloaded library (libfaketime, say): a file it opens would
    # land on the closed descriptor, and the game would read that.
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    result = run(program, stdin=CLOSED, env=environment)
    expect_read_failure(result, game_texts, errno.EBADF)

def test_write_only(run, program, game_texts, scratch):
    with open(scratch / "input", "wb") as input_file:
        result = run(program, stdin=input_file)
    expect_read_failure(result, game_texts, errno.EBADF)
