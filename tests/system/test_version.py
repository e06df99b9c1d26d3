"""The release's one version: project() states it, the changelog's newest
entry names it as Debian's tools read it, and no other file of the source
tree spells it out (the README writes <version> in file names)."""

import re
from pathlib import Path

# Where the number stands: project(), and the changelog's headings.
STATED_IN = {"CMakeLists.txt", "doc/changelog"}
# Build trees, the repository, npm's installs, Python's compiled modules,
# and npm's record of the versions of other packages.
LEFT_OUT_DIRECTORIES = {".git", "build", "node_modules", "__pycache__"}
LEFT_OUT_FILES = {"web/package-lock.json"}
NEWLINE = b"\n"


def test_changelog(tool, build_facts):
    changelog = Path(build_facts["source_dir"]) / "doc" / "changelog"
    result = tool([build_facts["dpkg_parsechangelog"], "-l", changelog, "-SVersion"])
    assert result.status == 0, result.describe()
    assert result.stdout.decode().strip() == build_facts["version"], \
        "the changelog's newest entry is not the version that project() states"


def source_files(source_dir, binary_dir):
    for path in sorted(source_dir.rglob("*")):
        relative = path.relative_to(source_dir)
        if (path.is_file() and not LEFT_OUT_DIRECTORIES & set(relative.parts[:-1])
                and relative.as_posix() not in LEFT_OUT_FILES
                and binary_dir not in path.parents):
            yield relative, path


def test_spelled_once(build_facts):
    source_dir = Path(build_facts["source_dir"])
    binary_dir = Path(build_facts["binary_dir"])
    # The number as a file name holds it (ponderoo_<version>_amd64.deb,
    # ponderoo-<version>.tar.gz), not as part of a longer one.
    number = re.compile(rb"(?<![0-9.])" + re.escape(build_facts["version"].encode())
                        + rb"(?!\.?[0-9])")
    spelled = []
    for relative, path in source_files(source_dir, binary_dir):
        if relative.as_posix() in STATED_IN:
            continue
        try:
            text = path.read_bytes()
        except FileNotFoundError:
            continue  # a scratch file of a tool that ran meanwhile, no source
        spelled += [f"{relative}:{text.count(NEWLINE, 0, match.start()) + 1}"
                    for match in number.finditer(text)]
    assert not spelled, (f"{build_facts['version']} is written out beside project() "
                         "and the changelog: " + ", ".join(spelled))
