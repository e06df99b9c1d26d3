"""The reading of a changelog's date into seconds since the epoch, which the
packages' reproducible times come from (cmake/source_date_epoch.cmake)."""

import pytest

# Dates and the seconds that GNU date gives for them: the epoch itself, zones
# on both sides of UTC and of whole and half hours, leap days, a century year
# that is not a leap year and one that is, single-digit days.
DATES = [
    ("Thu, 01 Jan 1970 00:00:00 +0000", 0),
    ("Thu, 1 Jan 1970 01:00:00 +0100", 0),
    ("Fri, 28 Feb 1997 00:00:00 +0000", 857088000),
    ("Wed, 01 Mar 2000 12:00:00 +0545", 951891300),
    ("Thu, 29 Feb 2024 23:59:59 -0930", 1709285399),
    ("Tue, 22 Dec 2026 00:00:00 +0000", 1797897600),
    ("Sun, 31 Dec 2034 07:08:09 +1400", 2051111289),
    ("Mon, 28 Feb 2100 18:30:05 -0000", 4107522605),
]


def cmake_seconds(tool, build_facts, scratch, call):
    """What the CMake function call leaves in `seconds`, as cmake -P prints it."""
    script = scratch / "seconds.cmake"
    module = f"{build_facts['source_dir']}/cmake/source_date_epoch.cmake"
    script.write_text(f'include("{module}")\n{call}\n'
                      'message(STATUS "seconds=${seconds}")\n', encoding="utf-8")
    result = tool([build_facts["cmake"], "-P", script])
    result.expect_status(0)
    for line in result.text().splitlines():
        if line.startswith("-- seconds="):
            return line.removeprefix("-- seconds=")
    pytest.fail(f"no seconds in:\n{result.text()}")


def test_dates(tool, build_facts, scratch):
    wrong = []
    for date, expected in DATES:
        seconds = cmake_seconds(tool, build_facts, scratch,
                                f'ponderoo_rfc5322_seconds("{date}" seconds)')
        if seconds != str(expected):
            wrong.append(f"{date}: {seconds}, expected {expected}")
    assert not wrong, "dates read wrong:\n" + "\n".join(wrong)


def test_changelog(tool, build_facts, scratch):
    changelog = f"{build_facts['source_dir']}/doc/changelog"
    seconds = cmake_seconds(tool, build_facts, scratch,
                            f'ponderoo_changelog_seconds("{changelog}" seconds)')
    result = tool([build_facts["dpkg_parsechangelog"], "-l", changelog, "-STimestamp"])
    result.expect_status(0)
    expected = result.stdout.decode().strip()
    assert seconds == expected, f"{changelog}: {seconds}, dpkg-parsechangelog reads {expected}"
