# A release: two fresh clones make the same release folder, and its source tarball builds and passes offline
# The release workflow makes every artefact of a release (the source
# tarball, the .deb, the RPM, both Windows zips and both installers) in
# build/packaging/release, with SHA256SUMS. Two clones make it: they differ
# in directory (the second's has a space), in the times of the files (the
# second's are dated years back), in umask and in time zone;
# SOURCE_DATE_EPOCH is unset, so the build takes the release's time from
# doc/changelog. The two folders must hold the same files, byte for byte.
# Then the tarball, unpacked where there is no .git and with no network,
# builds the game by the README's play line and passes its test line.
packages g++ git g++-mingw-w64-i686 g++-mingw-w64-x86-64 nsis rpm dpkg-dev \
  diffoscope-minimal libgtest-dev valgrind groff mandoc devscripts \
  desktop-file-utils faketime strace rpmlint appstream appstream-compose \
  python3-yaml
reproduced=$(mktemp -d)
first="$reproduced/first"
second="$reproduced/second clone"
folder=build/packaging/release
git clone -q . "$first"
(cd "$first" && env -u SOURCE_DATE_EPOCH cmake --workflow --preset release) \
  >"$reproduced/first.log" 2>&1 || { cat "$reproduced/first.log"; exit 1; }
sleep 2
git clone -q . "$second"
find "$second" -path "$second/.git" -prune -o -exec touch -d '2001-02-03 04:05:06' {} +
(cd "$second" && umask 077 && export TZ=JST-9 &&
  env -u SOURCE_DATE_EPOCH cmake --workflow --preset release) \
  >"$reproduced/second.log" 2>&1 || { cat "$reproduced/second.log"; exit 1; }
(cd "$first/$folder" && sha256sum -c SHA256SUMS)
different=0
if [ "$(ls "$first/$folder")" != "$(ls "$second/$folder")" ]; then
  different=1
  echo "the two release folders hold different files:"
  echo "first:  $(ls "$first/$folder" | tr '\n' ' ')"
  echo "second: $(ls "$second/$folder" | tr '\n' ' ')"
fi
for file in "$first/$folder"/*; do
  name=$(basename "$file")
  if cmp "$file" "$second/$folder/$name"; then
    echo "$name: both clones made the same $(wc -c <"$file") bytes"
  else
    different=1
    diffoscope "$file" "$second/$folder/$name" || true
  fi
done
if [ "$different" -ne 0 ]; then
  echo "two clones of one release made different release folders"
  exit 1
fi

# The tarball on its own: no .git, and no network where a namespace of its
# own can take it away (root, or user namespaces).
unpacked="$reproduced/unpacked"
mkdir "$unpacked"
tar -xzf "$first/$folder"/ponderoo-*.tar.gz -C "$unpacked"
source_dir=$(ls -d "$unpacked"/ponderoo-*)
offline=""
if unshare -n true 2>/dev/null; then
  offline="unshare -n"
else
  echo "no network namespace here: the tarball is built with the network"
fi
(cd "$source_dir" && test ! -e .git &&
  $offline sh -c 'cmake --preset play && cmake --build --preset play &&
    printf "q\n" | ./build/play/ponderoo && cmake --workflow --preset default') \
  >"$reproduced/tarball.log" 2>&1 || { cat "$reproduced/tarball.log"; exit 1; }
grep -E 'tests passed|tests failed' "$reproduced/tarball.log"
echo "$(basename "$source_dir").tar.gz builds and passes ${offline:+offline }with no .git"
rm -rf "$reproduced"
