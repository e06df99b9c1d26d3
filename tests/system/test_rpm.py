"""The RPM, built with CPack from this build: two builds the same bytes, its
files the install tree's as Fedora lays a game out (the program in the
binaries' directory, the menu entry starting it there, the licence marked as
one, only the package's own directories claimed, not relocatable), and an
install into an empty root that plays a whole game and erases leaving
nothing.

rpm reads the names of packages and roots as patterns and drops their
quotes, so it is given the package's name from its own directory."""

import re
from pathlib import Path, PurePosixPath

import pytest

from install_tree import (cpack, desktop_exec, differences, entries, files, install,
                          parents, release_time)

RPM_MAGIC = b"\xed\xab\xee\xdb"
LICENSE_FLAG = 1 << 7  # RPMFILE_LICENSE


def build_rpm(tool, build_facts, directory, launcher=()):
    made = cpack(tool, build_facts, "RPM", directory, launcher=launcher)
    assert len(made) == 1, f"cpack -G RPM made {made}"
    return made[0]


@pytest.fixture
def package(tool, build_facts, scratch):
    return build_rpm(tool, build_facts, scratch / "package")


def rpm(tool, build_facts, package, *arguments, root=None):
    """Runs rpm in the package's directory, where "PACKAGE" among the
    arguments names it."""
    command = [build_facts["rpm"]]
    if root is not None:
        command += ["--root", str(root)]
    arguments = [package.name if argument == "PACKAGE" else argument
                 for argument in arguments]
    result = tool([*command, *arguments], cwd=package.parent, name="rpm")
    assert result.status == 0, result.describe()
    return result.stdout.decode()


def header_files(tool, build_facts, package):
    """The package's files and directories: path -> (mode, flags, time)."""
    listing = rpm(tool, build_facts, package, "-qp", "--queryformat",
                  "[%{FILEMODES} %{FILEFLAGS} %{FILEMTIMES} %{FILENAMES}\n]", "PACKAGE")
    found = {}
    for line in listing.splitlines():
        mode, flags, mtime, path = line.split(" ", 3)
        found[path] = (int(mode), int(flags), int(mtime))
    return found


def package_path(build_facts, directory):
    """A configured install directory as the package installs it: CPack's
    RPM installs under /usr whatever the build's prefix."""
    return str(PurePosixPath(build_facts["package_prefix"], directory))


@pytest.fixture
def expected(tool, build_facts, scratch):
    """What the RPM should install, from the install tree: the program moved
    into the binaries' directory, and the tree's other files as they are but
    for the desktop entries, whose Exec is another; they are kept apart."""
    tree = files(entries(install(tool, build_facts, scratch / "tree",
                                 prefix=build_facts["package_prefix"])))
    built = f"{package_path(build_facts, build_facts['install_gamesdir'])}/ponderoo"
    program = f"{package_path(build_facts, build_facts['rpm_program_dir'])}/ponderoo"
    assert built in tree, f"the install tree has no {built}"
    tree[program] = tree.pop(built)
    desktop = {path: tree.pop(path) for path in list(tree) if path.endswith(".desktop")}
    assert desktop, "the install tree has no desktop entry"
    return program, tree, desktop


def test_build(tool, build_facts, scratch):
    """Two builds are the same bytes, every file of the release's time."""
    first = build_rpm(tool, build_facts, scratch / "first")
    # The second under another umask, in Japan's time zone.
    second = build_rpm(tool, build_facts, scratch / "second",
                       launcher=["env", "TZ=JST-9", "sh", "-c",
                                 'umask 077 && exec "$0" "$@"'])
    assert first.read_bytes()[:4] == RPM_MAGIC, f"{first} is not an RPM"
    assert first.read_bytes() == second.read_bytes(), \
        f"two builds differ: compare {first} and {second}"
    time = release_time(build_facts)
    other = {path: mtime for path, (_, _, mtime) in
             header_files(tool, build_facts, first).items() if mtime != time}
    assert not other, f"not of the release's time {time}: {other}"


def test_header(tool, build_facts, package):
    """The header names a fixed install of this version."""
    fields = rpm(tool, build_facts, package, "-qp", "--queryformat",
                 "%{NAME}|%{VERSION}|%{PREFIXES}|%{GROUP}|%{LICENSE}", "PACKAGE")
    name, version, prefixes, group, licence = fields.split("|")
    assert (name, version) == ("ponderoo", build_facts["version"])
    # Relocated, its menu entry would start the program where it is not.
    assert prefixes == "(none)", f"relocatable to {prefixes}"
    assert group != "unknown"
    assert licence == "MIT"


def test_files(tool, build_facts, scratch, package, expected):
    """The files are the install tree's, laid out as Fedora lays out a game."""
    program, tree, desktop = expected
    listed = header_files(tool, build_facts, package)
    listed_files = {path for path, (mode, _, _) in listed.items() if mode >> 12 != 0o04}
    assert listed_files == set(tree) | set(desktop), (
        f"only in the RPM: {sorted(listed_files - set(tree) - set(desktop))}; "
        f"only in the tree: {sorted((set(tree) | set(desktop)) - listed_files)}")
    for path, entry in {**tree, **desktop}.items():
        assert listed[path][0] & 0o7777 == entry.mode, f"{path}: mode {listed[path][0]:o}"

    # The directories it claims are its own, named for it; the others are
    # the system's, which every package shares.
    claimed = {path for path, (mode, _, _) in listed.items() if mode >> 12 == 0o04}
    own = {path for path in parents(listed_files) if re.search(r"/ponderoo(/|$)", path)}
    assert claimed == own, f"claims {sorted(claimed)}, its own are {sorted(own)}"

    # The licence is marked as one, so that an install without documents
    # keeps it.
    licence = (Path(build_facts["source_dir"]) / "LICENSE").read_bytes()
    licences = {path for path, entry in tree.items() if entry.data == licence}
    marked = {path for path, (_, flags, _) in listed.items() if flags & LICENSE_FLAG}
    assert licences and marked == licences, f"%license on {marked}, not {licences}"


def installed_root(tool, build_facts, scratch, package, *options):
    root = scratch / "root"
    root.mkdir()
    rpm(tool, build_facts, package, "--initdb", root=root)
    # The rpm database is the only file of the root that is not the package's.
    database = set(files(entries(root)))
    # The empty root has none of the libraries that the package needs.
    rpm(tool, build_facts, package, "-i", "--nodeps", *options, "PACKAGE", root=root)
    return root, database


def test_install(tool, build_facts, scratch, package, expected, whole_game):
    """Installed into an empty root, it plays a whole game, and erased, it
    leaves nothing."""
    program, tree, desktop = expected
    root, database = installed_root(tool, build_facts, scratch, package)
    database_dirs = {str(PurePosixPath(path).parent) for path in database}
    installed = {path: entry for path, entry in files(entries(root)).items()
                 if str(PurePosixPath(path).parent) not in database_dirs}
    entries_installed = {path: installed.pop(path) for path in list(installed)
                         if path.endswith(".desktop")}
    problems = differences(installed, tree, name="the RPM")
    assert not problems, "\n".join(problems)
    assert set(entries_installed) == set(desktop)
    for path, entry in entries_installed.items():
        assert desktop_exec(entry.data.decode()) == program, \
            f"{path} starts another program"
        # Otherwise the tree's entry, line for line.
        assert [line for line in entry.data.splitlines() if not line.startswith(b"Exec=")] \
            == [line for line in desktop[path].data.splitlines()
                if not line.startswith(b"Exec=")], f"{path} is not the tree's"

    whole_game([*build_facts["emulator"], root / program.lstrip("/")])

    rpm(tool, build_facts, package, "-e", "ponderoo", root=root)
    left = {path for path in files(entries(root))
            if str(PurePosixPath(path).parent) not in database_dirs}
    assert not left, f"rpm -e left {sorted(left)}"
    own = [path for path in entries(root) if re.search(r"/ponderoo(/|$)", path)]
    assert not own, f"rpm -e left {own}"


def test_excludedocs(tool, build_facts, scratch, package):
    """An install without documents keeps the licence."""
    root, _ = installed_root(tool, build_facts, scratch, package, "--excludedocs")
    licence = (Path(build_facts["source_dir"]) / "LICENSE").read_bytes()
    installed = files(entries(root))
    assert any(entry.data == licence for entry in installed.values()), \
        f"no licence among {sorted(installed)}"
    page = f"{package_path(build_facts, build_facts['install_mandir'])}/man6/ponderoo.6.gz"
    assert page not in installed, "--excludedocs installed the manual page"
