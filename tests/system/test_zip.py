"""The Windows zip, built with CPack from this build: one folder that holds
the install tree, its entries in sorted order, the notes with CR LF line
ends, which Notepad needs to show them as lines; and the program from it
runs on a bare Windows and plays a whole game."""

import io
import os
import zipfile
from pathlib import Path

import pytest

from install_tree import Entry, cpack, differences, entries, files, install, release_time
from test_windows_imports import check_bare_windows_console_program

# The notes, and the sources that they are the text of.
NOTES = {
    "README.txt": "README.md",
    "LICENSE.txt": "LICENSE",
}


@pytest.fixture
def zipped(tool, build_facts, scratch):
    made = cpack(tool, build_facts, "ZIP", scratch / "package")
    folder = build_facts["zip_name"]
    assert [path.name for path in made] == [f"{folder}.zip"], made
    return folder, made[0].read_bytes()


def held(folder, data):
    found = {}
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        names = archive.namelist()
        for info in archive.infolist():
            assert info.filename.startswith(folder + "/"), \
                f"{info.filename} is outside {folder}"
            if not info.is_dir():
                mode = (info.external_attr >> 16) & 0o7777
                found[info.filename.removeprefix(folder)] = Entry(
                    "file", mode, archive.read(info))
    return names, found


def test_the_folder_is_the_install_tree(tool, build_facts, scratch, zipped):
    folder, data = zipped
    # strip writes the time into the program's header: the release's, as
    # cpack gives it.
    environment = dict(os.environ, SOURCE_DATE_EPOCH=str(release_time(build_facts)))
    tree = files(entries(install(tool, build_facts, scratch / "tree", prefix="/",
                                 env=environment)))
    names, found = held(folder, data)
    assert names == sorted(names), f"entries not in sorted order: {names}"
    # A zip's modes are the builder's umask's, which Windows ignores.
    found = {path: Entry(entry.kind, tree[path].mode if path in tree else entry.mode,
                         entry.data) for path, entry in found.items()}
    problems = differences(found, tree, name=f"{folder}.zip")
    assert not problems, "\n".join(problems)


@pytest.mark.parametrize("note, source", NOTES.items(), ids=list(NOTES))
def test_the_notes_are_the_sources_with_cr_lf(build_facts, zipped, note, source):
    folder, data = zipped
    _, found = held(folder, data)
    text = found[f"/{note}"].data
    assert b"\n" not in text.replace(b"\r\n", b"") and \
        b"\r" not in text.replace(b"\r\n", b""), f"{note} has a line end that is not CR LF"
    assert text.replace(b"\r\n", b"\n") == \
        (Path(build_facts["source_dir"]) / source).read_bytes(), \
        f"{note} is not the text of {source}"


def test_its_program_runs_on_a_bare_windows(build_facts, scratch, zipped, whole_game):
    folder, data = zipped
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        archive.extractall(scratch / "unpacked")
    program = scratch / "unpacked" / folder / Path(build_facts["program"]).name
    failures, _ = check_bare_windows_console_program(program, build_facts["pointer_size"])
    assert not failures, "\n".join(failures)
    whole_game([*build_facts["emulator"], program])
