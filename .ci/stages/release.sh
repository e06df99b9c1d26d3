# Reproducible packages from sources of other times: two fresh clones' builds compared
# reprotest builds Debian's package, and does not vary the times of the
# sources; the other packages it does not build at all. Two clones are
# compared for all of them: they differ in directory (the second's has a
# space), in the times of the files (the second's are dated years back), in
# umask and in time zone; SOURCE_DATE_EPOCH is unset, so the build takes the
# release's time from doc/changelog.
packages g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest nsis rpm \
  diffoscope-minimal dpkg-dev
reproduced=$(mktemp -d)
first="$reproduced/first"
second="$reproduced/second clone"
git clone -q . "$first"
(cd "$first" &&
  for preset in deb zip installer zip64 installer64; do
    env -u SOURCE_DATE_EPOCH cmake --workflow --preset "$preset" || exit 1
  done &&
  env -u SOURCE_DATE_EPOCH cpack --preset rpm -B "$reproduced/rpm-first") \
  >"$reproduced/first.log" 2>&1 || { cat "$reproduced/first.log"; exit 1; }
sleep 2
git clone -q . "$second"
find "$second" -path "$second/.git" -prune -o -exec touch -d '2001-02-03 04:05:06' {} +
(cd "$second" && umask 077 && export TZ=JST-9 &&
  for preset in deb zip installer zip64 installer64; do
    env -u SOURCE_DATE_EPOCH cmake --workflow --preset "$preset" || exit 1
  done &&
  env -u SOURCE_DATE_EPOCH cpack --preset rpm -B "$reproduced/rpm-second") \
  >"$reproduced/second.log" 2>&1 || { cat "$reproduced/second.log"; exit 1; }
different=0
for package in build/default/ponderoo_1.0.0_amd64.deb \
    build/windows/ponderoo-1.0.0-win32.zip \
    build/windows/ponderoo-1.0.0-win32.exe \
    build/windows64/ponderoo-1.0.0-win64.zip \
    build/windows64/ponderoo-1.0.0-win64.exe; do
  if cmp "$first/$package" "$second/$package"; then
    echo "$package: both builds are the same $(wc -c <"$first/$package") bytes"
  else
    different=1
    diffoscope "$first/$package" "$second/$package" || true
  fi
done
# rpmbuild takes no directory whose path has a space, such as the second
# clone's: its RPMs are made beside the clones.
rpm_file=ponderoo-1.0.0-1.x86_64.rpm
if cmp "$reproduced/rpm-first/$rpm_file" "$reproduced/rpm-second/$rpm_file"; then
  echo "$rpm_file: both builds are the same $(wc -c <"$reproduced/rpm-first/$rpm_file") bytes"
else
  different=1
  diffoscope "$reproduced/rpm-first/$rpm_file" "$reproduced/rpm-second/$rpm_file" || true
fi
if [ "$different" -ne 0 ]; then
  echo "two builds of one release made different packages"
  exit 1
fi
rm -rf "$reproduced"
