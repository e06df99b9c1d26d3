"""What the build's effective flags say of the program."""

import shlex


def effective_flags(text):
    """The flags as the compiler sees them, in order: CMake writes a target
    option that goes to the shell as it stands as "SHELL:<flags>"."""
    flags = []
    for flag in shlex.split(text):
        flags.extend(shlex.split(flag.removeprefix("SHELL:")))
    return flags


def last_of(flags, *choices):
    """The last of `choices` in `flags` (the one that wins), or None."""
    chosen = None
    for flag in flags:
        if flag in choices:
            chosen = flag
    return chosen


def has_exceptions(build_facts):
    """Whether the game's code is compiled with exceptions: the project turns
    them off, and a builder's -fexceptions, which comes after, turns them on
    again."""
    flags = effective_flags(build_facts["compile_flags"])
    return last_of(flags, "-fexceptions", "-fno-exceptions") != "-fno-exceptions"
