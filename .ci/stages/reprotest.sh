# Reproducible .deb: reprotest's two builds, each with the whole suite
# A fresh clone, so that no other stage's build comes along. The second
# build varies everything that reprotest can vary here, run as root: the
# build path, the time (libfaketime, a year or so ahead), the order of
# directory entries (disorderfs), the locale, the time zone, the umask, the
# home, PATH, the environment, the kernel's name (setarch --uname-2.6), the
# host and domain names (unshare), the CPUs and ASLR, with every locale
# installed, so that the locale it picks speaks its own language. All but
# user_group, the build as a second user: Debian 12's reprotest asks sudo
# for it with -h localhost, which Debian 12's sudo refuses, and its
# disorderfs, run as that user, needs /dev/fuse open to others than root.
# The build takes the release's time from
# doc/changelog, so SOURCE_DATE_EPOCH is unset; reprotest runs diffoscope on
# a difference.
packages $suite_packages reprotest disorderfs faketime diffoscope-minimal dpkg-dev \
  locales-all
reproduced=$(mktemp -d)
git clone -q . "$reproduced/source"
(cd "$reproduced/source" &&
  env -u SOURCE_DATE_EPOCH reprotest \
    --variations=+all,-user_group \
    'cmake --workflow --preset default && cpack --preset deb' \
    'build/default/ponderoo_*.deb')
rm -rf "$reproduced"

