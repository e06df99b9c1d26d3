# The RPM: built, and what rpmlint says of it
# The suite's rpm tests build it twice, lint it, install it, play it and
# erase it; here its header and rpmlint's whole report are shown. rpmlint
# fails on the two errors of every package before a distribution signs it
# and names its packager, no signature and no packager; the suite's
# rpm.lint fails on any other.
packages $suite_packages rpm rpmlint
workflow rpm
rpm_file=$(ls build/default/ponderoo-*.rpm)
rpm -qip "$rpm_file"
rpmlint -c cmake/rpmlint.toml "$rpm_file" || true

