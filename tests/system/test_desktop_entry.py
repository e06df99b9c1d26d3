"""The desktop's menu entry and its icon, as installed under a few prefixes:
the entry starts the installed program in a terminal, its icon is in the
hicolor theme in the sizes that menus and panels show, and
desktop-file-validate finds nothing in it."""

import os
import re
from pathlib import Path

import pytest

from install_tree import desktop_exec, install, png_size

PREFIXES = [
    pytest.param("/usr", id="usr"),  # the packages'
    pytest.param("/usr/local", id="usr_local"),  # an install from source
    # A blank and an apostrophe in the path: the command is quoted.
    pytest.param("/opt/Ponderoo's games", id="quoted"),
]

ICON_SIZES = (16, 32, 48, 256)


def under(prefix, directory):
    return directory if os.path.isabs(directory) else f"{prefix}/{directory}"


@pytest.fixture(params=PREFIXES)
def installed(request, tool, build_facts, scratch):
    prefix = request.param
    root = install(tool, build_facts, scratch / "root", prefix=prefix, strip=False)
    datadir = under(prefix, build_facts["install_datadir"])
    entry = root / f"{datadir}/applications/ponderoo.desktop".lstrip("/")
    assert entry.is_file(), f"no {entry.relative_to(root)}"
    return root, datadir, entry


def keys(entry):
    return dict(re.findall(r"^([A-Za-z]+)=(.*)$", entry.read_text(encoding="utf-8"),
                           re.MULTILINE))


def test_the_entry_starts_the_installed_program_in_a_terminal(installed):
    root, _, entry = installed
    program = desktop_exec(entry.read_text(encoding="utf-8"))
    assert os.path.isabs(program), f"Exec={program} is not the program's full path"
    staged = root / program.lstrip("/")
    assert staged.is_file(), f"Exec={program} is not installed"
    assert os.access(staged, os.X_OK), f"Exec={program} is not executable"
    # A console game started from the menu needs a terminal to be seen in.
    assert keys(entry).get("Terminal") == "true"


def test_the_icon_is_in_the_theme_in_every_size(installed, build_facts):
    root, datadir, entry = installed
    data = Path(build_facts["source_dir"]) / "data"
    icon = keys(entry)["Icon"]
    theme = root / f"{datadir}/icons/hicolor".lstrip("/")
    svg = theme / f"scalable/apps/{icon}.svg"
    assert svg.is_file(), f"no scalable {icon}.svg"
    assert svg.read_bytes() == (data / "ponderoo.svg").read_bytes()
    for size in ICON_SIZES:
        png = theme / f"{size}x{size}/apps/{icon}.png"
        assert png.is_file(), f"no {size}x{size} {icon}.png"
        assert png_size(png.read_bytes()) == (size, size), f"{png} is not {size}x{size}"
        assert png.read_bytes() == (data / f"ponderoo-{size}.png").read_bytes()


def test_desktop_file_validate_finds_nothing(installed, tool, build_facts):
    validate = build_facts["desktop_file_validate"]
    if not validate:
        pytest.skip("desktop-file-validate is not installed (on Debian: "
                    "apt-get install desktop-file-utils)")
    _, _, entry = installed
    # It exits with 0 for hints; any word from it is a finding.
    result = tool([validate, entry])
    assert result.status == 0 and not result.text(), result.describe()
