"""The project's URL, stated once (PONDEROO_HOMEPAGE): a build configured with
another one names it everywhere, as the software centres' home page and the
root of their screenshot, the .deb's Homepage and the RPM's URL."""

import os
import xml.etree.ElementTree as ElementTree

import pytest

from conftest import Runner, tool_environment

URL = "https://ponderoo.test/home"


@pytest.fixture
def build(build_facts, scratch):
    """A build of this source, for packaging only, with the other URL: a
    configure and a build of the program take longer than a program's run."""
    runner = Runner(scratch, 4 * float(build_facts["program_timeout"]))
    tree = scratch / "build"
    for step, command in (
            ("configure", [build_facts["cmake"], "-S", build_facts["source_dir"], "-B", tree,
                           "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                           f"-DPONDEROO_HOMEPAGE={URL}"]),
            ("build", [build_facts["cmake"], "--build", tree, "--target", "ponderoo"])):
        result = runner(command, env=tool_environment(), name=step)
        assert result.status == 0, result.describe()
    return scratch, runner, tree


def pack(build, build_facts, generator, suffix):
    path, runner, tree = build
    result = runner([build_facts["cpack"], "-G", generator, "--config",
                     tree / "CPackConfig.cmake", "-B", path / generator],
                    env=tool_environment(), name=f"cpack-{generator}")
    packages = list((path / generator).glob(f"*{suffix}"))
    assert result.status == 0 and len(packages) == 1, result.describe()
    return runner, packages[0]


def test_metainfo(build, build_facts):
    _, _, tree = build
    component = ElementTree.parse(
        tree / f"{build_facts['appstream_id']}.metainfo.xml").getroot()
    assert component.findtext("url[@type='homepage']") == URL
    images = [image.text for image in component.iterfind("screenshots/screenshot/image")]
    assert images and all(image.startswith(URL + "/") for image in images), images


def test_deb(build, build_facts):
    runner, package = pack(build, build_facts, "DEB", ".deb")
    result = runner([build_facts["dpkg_deb"], "--field", package, "Homepage"],
                    env=tool_environment(), name="homepage")
    assert result.status == 0, result.describe()
    assert result.stdout.decode().strip() == URL


def test_rpm(build, build_facts):
    runner, package = pack(build, build_facts, "RPM", ".rpm")
    # rpm reads quotes in a package's path as a shell would: it is named
    # from its own directory.
    result = runner([build_facts["rpm"], "-qp", "--queryformat", "%{URL}", package.name],
                    env={**tool_environment(), "HOME": os.fspath(build[0])}, name="url",
                    cwd=package.parent)
    assert result.status == 0, result.describe()
    assert result.stdout.decode().strip() == URL
