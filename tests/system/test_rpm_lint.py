"""rpmlint on the RPM, with settings as Fedora's rpmlint would check it
(cmake/rpmlint.toml): it may report only what every package lacks before a
distribution's build signs it and names its packager."""

from pathlib import Path

from install_tree import cpack


def test_lint(tool, build_facts, scratch):
    """rpmlint reports only the missing signature and packager."""
    (package,) = cpack(tool, build_facts, "RPM", scratch / "package")
    config = Path(build_facts["source_dir"]) / "cmake" / "rpmlint.toml"
    result = tool([build_facts["rpmlint"], "-c", config, package.name], cwd=package.parent)
    report = result.text()
    findings = sorted(line for line in report.splitlines() if ": E: " in line
                      or ": W: " in line or ": I: " in line)
    architecture = build_facts["system_processor"]
    assert findings == [f"ponderoo.{architecture}: E: no-packager-tag",
                        f"ponderoo.{architecture}: E: no-signature"], report
    # Nothing else said, and rpmlint did check: its summary counts the package.
    assert "1 packages and 0 specfiles checked; 2 errors, 0 warnings" in report, report
