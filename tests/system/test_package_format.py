"""A package of any generator is of that generator's format, and holds the
install tree: a step of another generator's, run on it, would have made it
something else (the zip, or a .deb, under the package's name). The tarball's
here; the other packages have tests of their own."""

import tarfile

from install_tree import Entry, cpack, differences, entries, files, install


def test_the_tarball_is_gzip_holding_the_install_tree(tool, build_facts, scratch):
    (package,) = cpack(tool, build_facts, "TGZ", scratch / "package")
    assert package.read_bytes()[:3] == b"\x1f\x8b\x08", f"{package} is not gzip's"
    # An archive's files lie in its folder as they do below the prefix.
    tree = files(entries(install(tool, build_facts, scratch / "tree", prefix="/")))
    folder = package.name.removesuffix(".tar.gz")
    held = {}
    with tarfile.open(package, "r:gz") as archive:
        for member in archive:
            assert member.name.startswith(folder + "/"), \
                f"{member.name} is outside {folder}"
            if member.isfile():
                held[member.name.removeprefix(folder)] = Entry(
                    "file", member.mode, archive.extractfile(member).read())
    # The desktop entry names the program where CPack stages the archive,
    # which no install shares; its place and mode are still compared.
    for path in [path for path in tree if path.endswith(".desktop")]:
        if path in held:
            held[path] = tree[path]
    problems = differences(held, tree, name=package.name)
    assert not problems, "\n".join(problems)
