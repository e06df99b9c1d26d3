"""The .deb, built with CPack from this build under a builder's umask of 077:
its files are those of the install components it is made of (the program's,
and Debian's names for the notes and lintian's overrides in place of
upstream's notes),
owned by root, of the release's time, in directories of mode 755; its
members have the modes dpkg-deb gives them; its control names the package
for this machine, with the libraries it needs."""

import io
import tarfile

import pytest

from install_tree import Entry, cpack, differences, entries, files, install, parents, \
    release_time



@pytest.fixture
def package(tool, build_facts, scratch):
    made = cpack(tool, build_facts, "DEB", scratch / "package",
                 launcher=["sh", "-c", 'umask 077 && exec "$0" "$@"'])
    debs = [path for path in made if path.suffix == ".deb"]
    assert len(debs) == 1, f"cpack -G DEB made {made}"
    return debs[0]


def ar_members(data):
    """An ar archive's members: (name, time, mode), in their order."""
    assert data[:8] == b"!<arch>\n", "not an ar archive"
    members = []
    at = 8
    while at < len(data):
        header = data[at:at + 60]
        name, mtime = header[:16].decode().strip(), int(header[16:28])
        mode, size = header[40:48].decode().strip(), int(header[48:58])
        members.append((name, mtime, mode))
        at += 60 + size + size % 2
    return members


def data_tree(tool, build_facts, package):
    """The files and directories of the package's data, with their owners
    and times."""
    result = tool([build_facts["dpkg_deb"], "--fsys-tarfile", package])
    assert result.status == 0, result.describe()
    found, owners, times = {}, {}, {}
    with tarfile.open(fileobj=io.BytesIO(result.stdout)) as archive:
        for member in archive:
            path = "/" + member.name.removeprefix("./").rstrip("/")
            if path == "/":
                continue
            if member.isdir():
                entry = Entry("dir", member.mode)
            elif member.issym():
                entry = Entry("link", member.mode, member.linkname.encode())
            else:
                entry = Entry("file", member.mode, archive.extractfile(member).read())
            found[path] = entry
            owners[path] = (member.uid, member.gid, member.uname, member.gname)
            times[path] = member.mtime
    return found, owners, times


def test_the_files_are_its_install_components(tool, build_facts, scratch,
                                                          package):
    prefix = build_facts["package_prefix"]
    tree = {}
    for component in build_facts["deb_components"]:
        added = files(entries(install(tool, build_facts, scratch / component,
                                      prefix=prefix, component=component)))
        assert added, f"the {component} component installs nothing"
        tree.update(added)
    found, owners, times = data_tree(tool, build_facts, package)
    problems = differences(files(found), tree, name="the .deb")
    directories = {path: entry for path, entry in found.items() if entry.kind == "dir"}
    if set(directories) != parents(tree):
        problems.append(f"its directories are {sorted(directories)}, "
                        f"those of its files {sorted(parents(tree))}")
    problems += [f"{path}: directory of mode {entry.mode:o}"
                 for path, entry in directories.items() if entry.mode != 0o755]
    problems += [f"{path}: owned by {owner}" for path, owner in owners.items()
                 if owner != (0, 0, "root", "root")]
    time = release_time(build_facts)
    problems += [f"{path}: of the time {mtime}, not the release's {time}"
                 for path, mtime in times.items() if mtime != time]
    assert not problems, "\n".join(problems)


def test_the_members_are_dpkg_debs(package, build_facts):
    members = ar_members(package.read_bytes())
    names = [name for name, _, _ in members]
    assert names[:2] == ["debian-binary", "control.tar.gz"], names
    assert len(names) == 3 and names[2].startswith("data.tar."), names
    time = release_time(build_facts)
    assert [(mtime, mode) for _, mtime, mode in members] == [(time, "100644")] * 3, members


def test_the_control_names_the_package_for_this_machine(tool, build_facts, package):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Section", "Depends"):
        result = tool([build_facts["dpkg_deb"], "--field", package, name])
        assert result.status == 0, result.describe()
        fields[name] = result.stdout.decode().strip()
    machine = tool([build_facts["dpkg"], "--print-architecture"])
    assert fields["Package"] == "ponderoo"
    assert fields["Version"] == build_facts["version"]
    assert fields["Architecture"] == machine.stdout.decode().strip()
    assert fields["Section"] == "games"
    # dpkg-shlibdeps found the C library that the program links.
    assert "libc6" in fields["Depends"], fields["Depends"]
    assert package.name == (f"ponderoo_{fields['Version']}_"
                            f"{fields['Architecture']}.deb")
