"""The manual page: neither groff nor mandoc finds anything to report."""

import re

import pytest

# groff -ww: every warning, an undefined macro's among them; -z: no output
# but the warnings.
LINTERS = {
    "groff": ["-man", "-ww", "-z"],
    "mandoc": ["-Tlint"],
}

# mandoc also looks up each cross-reference (.Xr) among the manual pages of
# this machine, which says nothing of the page itself: whether nohup(1) is
# found depends on the machine and on its mandoc.db.
MACHINE_LINES = re.compile(r"[^\n]*(mandoc\.db lacks|referenced manual not found)"
                           r"[^\n]*\n?")


@pytest.mark.parametrize("linter", sorted(LINTERS))
def test_lints_clean(linter, tool, build_facts):
    page = f"{build_facts['source_dir']}/doc/ponderoo.6"
    result = tool([build_facts[linter], *LINTERS[linter], page])
    report = result.text()
    if linter == "mandoc":
        report = MACHINE_LINES.sub("", report)
    assert result.status == 0 and report == "", \
        f"{linter} (status {result.status}) on {page}:\n{report}"
