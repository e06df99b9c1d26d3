"""The install tree, which every package is compared with, and the pieces of
packages that several package tests read.

The tree is this build installed with `cmake --install` into a staging
directory, as a package build installs it: the files are whatever the
install rules say, so a test that compares a package with the tree needs no
edit for one more rule.
"""

import os
import stat
import struct
from dataclasses import dataclass
from pathlib import Path, PurePosixPath


@dataclass(frozen=True)
class Entry:
    """One entry of a tree or a package: a file, a directory or a link."""
    kind: str  # "file", "dir" or "link"
    mode: int  # the permission bits
    data: bytes = b""  # a file's bytes, a link's target

    def describe(self):
        return f"{self.kind} {self.mode:o}"


def install(tool, build_facts, destdir, *, prefix, strip=True, component=None,
            env=None):
    """Installs the build under `prefix`, staged below `destdir`, and returns
    `destdir`. A stripped install is what the packages hold."""
    command = [build_facts["cmake"], "--install", build_facts["binary_dir"],
               "--config", build_facts["config"], "--prefix", prefix]
    if strip:
        command.append("--strip")
    if component:
        command += ["--component", component]
    environment = dict(os.environ if env is None else env)
    environment["DESTDIR"] = str(destdir)
    result = tool(command, env=environment, name="install")
    assert result.status == 0, result.describe()
    return Path(destdir)


def entries(root):
    """Every entry below `root`, by its path from there ("/usr/bin/x")."""
    root = Path(root)
    found = {}
    for directory, subdirectories, files in os.walk(root):
        for name in subdirectories + files:
            path = Path(directory) / name
            info = path.lstat()
            key = "/" + path.relative_to(root).as_posix()
            mode = stat.S_IMODE(info.st_mode)
            if stat.S_ISLNK(info.st_mode):
                found[key] = Entry("link", mode, os.readlink(path).encode())
            elif stat.S_ISDIR(info.st_mode):
                found[key] = Entry("dir", mode)
            else:
                found[key] = Entry("file", mode, path.read_bytes())
    return found


def files(tree):
    """The entries of a tree that are not directories."""
    return {path: entry for path, entry in tree.items() if entry.kind != "dir"}


def parents(paths):
    """Every directory that the paths lie in, "/" left out."""
    found = set()
    for path in paths:
        for parent in PurePosixPath(path).parents:
            if str(parent) != "/":
                found.add(str(parent))
    return found


def differences(package, tree, *, name):
    """The ways in which the files of `package` differ from those of `tree`,
    as lines; none when they are the same paths, kinds, modes and bytes."""
    lines = []
    for path in sorted(set(tree) - set(package)):
        lines.append(f"{path}: in the install tree, not in {name}")
    for path in sorted(set(package) - set(tree)):
        lines.append(f"{path}: in {name}, not in the install tree")
    for path in sorted(set(tree) & set(package)):
        ours, theirs = package[path], tree[path]
        if ours.kind != theirs.kind or ours.mode != theirs.mode:
            lines.append(f"{path}: {ours.describe()} in {name}, "
                         f"{theirs.describe()} in the install tree")
        elif ours.data != theirs.data:
            lines.append(f"{path}: other bytes in {name} than in the install tree")
    return lines


def cpack(tool, build_facts, generator, directory, *, launcher=(), env=None):
    """Makes the build's package of `generator` in `directory`; returns the
    package files made there."""
    command = [*launcher, build_facts["cpack"], "-G", generator,
               "-C", build_facts["config"],
               "--config", str(Path(build_facts["binary_dir"]) / "CPackConfig.cmake"),
               "-B", str(directory)]
    result = tool(command, env=env, name=f"cpack-{generator}")
    assert result.status == 0, result.describe()
    made = [path for path in Path(directory).iterdir() if path.is_file()]
    assert made, f"cpack -G {generator} made nothing in {directory}"
    return made


def release_time(build_facts):
    """The time every packaged file has: the builder's SOURCE_DATE_EPOCH, or
    the release's, from the changelog."""
    return int(os.environ.get("SOURCE_DATE_EPOCH", build_facts["release_time"]))


def desktop_exec(entry_text):
    """The program that a desktop entry's Exec key starts, as the desktop
    reads it: the value's escapes undone, then its quoting."""
    for line in entry_text.splitlines():
        if line.startswith("Exec="):
            value = line[len("Exec="):]
            break
    else:
        raise AssertionError(f"no Exec key in:\n{entry_text}")
    unescaped = []
    characters = iter(value)
    for character in characters:
        if character == "\\":
            escaped = next(characters, "")
            character = {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(escaped, escaped)
        unescaped.append(character)
    value = "".join(unescaped)
    if value.startswith('"'):
        assert value.endswith('"') and len(value) > 1, f"Exec={value}: open quote"
        command = []
        characters = iter(value[1:-1])
        for character in characters:
            if character == "\\":
                character = next(characters, "")
            command.append(character)
        command = "".join(command)
    else:
        # Unquoted, the command ends at the first blank; the rest are arguments.
        command = value.split(" ", 1)[0]
    return command.replace("%%", "%")


def png_size(data):
    """A PNG's width and height, the first fields of its header chunk."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])
