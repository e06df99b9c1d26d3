# The .deb: lintian, installed with dpkg, played, and removed.
packages lintian dpkg-dev man-db python3-pytest
cpack --preset deb
deb=$(ls build/default/ponderoo_*.deb)
# Pedantic, and failing on any tag it shows: lintian's --fail-on levels do
# not include each other. The two tags that are right as they stand, the
# game's own spellings, are declared with the reason in
# cmake/ponderoo.lintian-overrides.
lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb"
echo "lintian --pedantic -I reports nothing"
# The package's files carry the release's time, from the changelog.
release_time=$(dpkg-parsechangelog -l doc/changelog -STimestamp)
program_time=$(dpkg-deb --fsys-tarfile "$deb" |
  TZ=UTC tar -tv --full-time ./usr/games/ponderoo | awk '{print $4 " " $5}')
if [ "$program_time" != "$(TZ=UTC date -d "@$release_time" '+%Y-%m-%d %H:%M:%S')" ]; then
  echo "the .deb's program is dated $program_time, not the changelog's time"
  exit 1
fi
dpkg -i "$deb"
installed=$(dpkg -L ponderoo)
printf '%s\n' "$installed"
# root's PATH has no /usr/games, so the installed program is named in full.
# The system tests' whole game, with the installed program in place of the
# build's (Debian's Python, which python3-pytest is for).
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest tests/system/test_e2e.py \
  --case=whole_game --program=/usr/games/ponderoo \
  "--build-facts=$(ls build/default/tests/system/build-facts-*.json)"
echo "/usr/games/ponderoo played a whole game"
page=$(MANPAGER=cat man -l /usr/share/man/man6/ponderoo.6.gz)
printf '%s\n' "$page" | head -n 5
if ! printf '%s\n' "$page" | grep -q 'EXIT STATUS'; then
  echo "man -l did not show the whole page"
  exit 1
fi
dpkg -r ponderoo
status=$(dpkg-query -W -f='${db:Status-Status}' ponderoo 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
  echo "dpkg still lists ponderoo as $status"
  exit 1
fi
for path in $installed; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    echo "dpkg -r left $path behind"
    exit 1
  fi
done
# Of the directories, only the package's own must go; the others are shared.
if [ -e /usr/share/doc/ponderoo ]; then
  echo "dpkg -r left /usr/share/doc/ponderoo behind"
  exit 1
fi
echo "dpkg -r removed every file of the package"

