"""The hardening the configure chose holds: its flags compile a stack frame
larger than a page, and Debian's hardening-check finds the Linux program
hardened as the compiler and the system allow."""

import re
import shlex


def test_large_frame(tool, build_facts, scratch):
    # A flag that the compiler takes on a small program may still fail on
    # such a frame (x86-64 MinGW-w64's GCC 12 stops with an internal error on
    # one under -fstack-clash-protection), and the game and its tests have
    # such frames.
    with open(build_facts["hardening_flags_file"], encoding="utf-8") as file:
        compile_line = file.readline().strip()
    result = tool([build_facts["compiler"], *shlex.split(compile_line), "-c",
                   build_facts["large_frame_probe"], "-o", scratch / "large_frame.o"])
    assert result.status == 0, \
        f"the hardening flags fail on a large frame: {compile_line}\n{result.text()}"
    print(f"{build_facts['compiler']} compiles a large frame with: {compile_line}")


# hardening-check's other two checks cannot pass here. Fortify: the program's
# only fortifiable calls (strncpy, read and poll) all have sizes the compiler
# proves safe, so it calls the plain functions rather than the checked ones
# the tool looks for. Control flow: the linker marks a program for CET only
# when every object in it is marked, and the C library's start files are not.
FEATURES = [
    "Position Independent Executable",
    "Stack protected",
    "Read-only relocations",
    "Immediate binding",
]


def test_check(tool, build_facts):
    # It fails on any missing feature, the two above included, so only its
    # report is read; its words are readelf's, in the C locale.
    result = tool([build_facts["hardening_check"], "--verbose", build_facts["program"]])
    report = result.text()
    missing = [feature for feature in FEATURES
               if not re.search(rf"\n {re.escape(feature)}: yes\n", report)]
    assert not missing, f"not yes: {missing}\n{report}"
    print(report)
