"""The software centres' metadata (AppStream), installed under /usr into a
staging root as a package holds it: appstreamcli finds nothing to report on
the file, even pedantically, nor on the tree (which checks the desktop entry
that it names beside it); its releases are the changelog's, and its developer
named as AppStream 1.0 asks; and a software centre's catalogue composed from
the tree has the game with its icons and no hint. The home page and the
screenshot's address are test_project_url's.

appstreamcli is judged by its machine-readable report (--format yaml), never
by its words, which follow the locale."""

import os
import re
import shutil
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

from conftest import tool_environment

yaml = pytest.importorskip("yaml", reason="PyYAML reads appstreamcli's report "
                           "(on Debian: apt-get install python3-yaml)")

# AppStream before 1.0 knows no <developer>, which 1.0 asks for in place of
# the <developer_name> that it deprecates: from it, this one issue is
# expected, as the validator and the composer write it.
def is_developer_unknown(tag, hint):
    return tag in ("unknown-tag", "asv-unknown-tag") and hint == "developer"


@pytest.fixture(scope="module")
def root(module_run, module_scratch, build_facts):
    root = module_scratch / "root"
    result = module_run([build_facts["cmake"], "--install", build_facts["binary_dir"],
                         "--config", build_facts["config"], "--prefix", "/usr"],
                        env=tool_environment({**os.environ, "DESTDIR": str(root)}),
                        name="install")
    assert result.status == 0, result.describe()
    return root


@pytest.fixture(scope="module")
def metainfo(root, build_facts):
    path = root / "usr" / "share" / "metainfo" / f"{build_facts['appstream_id']}.metainfo.xml"
    assert path.exists(), f"no {path}"
    return path


@pytest.fixture(scope="module")
def appstream_version(module_run, build_facts):
    result = module_run([build_facts["appstreamcli"], "--version"], env=tool_environment(),
                        name="version")
    match = re.search(r"(\d+)\.(\d+)(?:\.(\d+))?", result.stdout.decode())
    assert result.status == 0 and match, result.describe()
    return tuple(int(part or 0) for part in match.groups())


def expected_of_old_appstream(issues, version, tag_and_hint):
    """The issues but the one that AppStream before 1.0 finds in <developer>."""
    if version >= (1, 0, 0):
        return issues
    expected = [issue for issue in issues if is_developer_unknown(*tag_and_hint(issue))]
    print(f"AppStream {'.'.join(map(str, version))} predates <developer>: "
          f"{len(expected)} unknown tag developer expected")
    return [issue for issue in issues if issue not in expected]


@pytest.mark.parametrize("command", ["validate", "validate-tree"],
                         ids=["validate", "validate_tree"])
def test_appstreamcli_finds_nothing_to_report(command, module_run, root, metainfo, build_facts,
                                              appstream_version):
    target = metainfo if command == "validate" else root
    result = module_run([build_facts["appstreamcli"], command, "--pedantic", "--no-net",
                         "--format", "yaml", target], env=tool_environment(), name=command)
    documents = [document for document in yaml.safe_load_all(result.stdout) if document]
    assert result.status == 0 and documents, result.describe()
    validator = documents[0]["Validator"]
    issues = [issue for document in documents for issue in document.get("Issues") or []]
    issues = expected_of_old_appstream(
        issues, appstream_version, lambda issue: (issue.get("tag"), issue.get("hint")))
    assert not issues, f"appstreamcli {validator} {command} reports:\n" + yaml.safe_dump(issues)
    assert all(document.get("Passed") for document in documents), result.describe()
    print(f"appstreamcli {validator} {command}: nothing to report")


def changelog_versions(build_facts):
    """The versions of the changelog's entries, newest first."""
    changelog = Path(build_facts["source_dir"]) / "doc" / "changelog"
    return re.findall(r"^\S+ \(([^)]+)\)", changelog.read_text(encoding="utf-8"), re.MULTILINE)


def test_releases(metainfo, build_facts):
    """The releases are the changelog's, newest first, each dated and with
    what it brings."""
    component = ElementTree.parse(metainfo).getroot()
    releases = component.findall("releases/release")
    assert [release.get("version") for release in releases] == changelog_versions(build_facts)
    assert releases[0].get("version") == build_facts["version"]
    for release in releases:
        assert re.fullmatch(r"\d{4}-\d\d-\d\d", release.get("date") or ""), \
            f"release {release.get('version')} has no date"
        assert release.findall("description/ul/li"), \
            f"release {release.get('version')} says nothing of what it brings"


def test_developer(metainfo):
    """The developer is named as AppStream 1.0 asks, with an id."""
    developer = ElementTree.parse(metainfo).getroot().find("developer")
    assert developer is not None and developer.get("id") and developer.findtext("name"), \
        "no <developer id=...> with its <name>"


def test_compose(module_run, root, module_scratch, build_facts, appstream_version):
    """A software centre's catalogue composed from the tree has the game
    with its icons, and no hint."""
    appstreamcli = build_facts["appstreamcli"]
    has_compose = module_run([appstreamcli, "compose", "--help"], env=tool_environment(),
                             name="compose-help")
    if has_compose.status != 0:
        pytest.skip("appstreamcli has no compose command "
                    "(on Debian: apt-get install appstream-compose)")
    out = module_scratch / "composed"
    result = module_run([appstreamcli, "compose", "--no-net", "--origin", "ponderoo",
                         f"--result-root={out}", f"--data-dir={out}/data",
                         f"--icons-dir={out}/icons", f"--hints-dir={out}/hints", root],
                        env=tool_environment(), name="compose")
    assert result.status == 0, result.describe()
    hints_file = out / "hints" / "ponderoo.hints.yaml"
    assert hints_file.exists(), result.describe()
    # The file's first document explains every tag; the last lists the
    # units composed, each with its components' hints.
    units = list(yaml.safe_load_all(hints_file.read_text()))[-1]
    assert units, f"{hints_file} lists no unit"
    hints = [hint for unit in units for component in unit.get("Hints") or []
             for component_hints in component.values() for hint in component_hints]
    hints = expected_of_old_appstream(
        hints, appstream_version,
        lambda hint: (hint.get("tag"), (hint.get("variables") or {}).get("hint")))
    assert not hints, "appstreamcli compose has hints:\n" + yaml.safe_dump(hints)
    for size in ("48x48", "64x64", "128x128"):
        assert (out / "icons" / size / f"{build_facts['appstream_id']}.png").exists(), \
            f"the catalogue has no {size} icon"
