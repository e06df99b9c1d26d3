# Web: the page built by Emscripten and played in three browser engines
# (Chromium, Firefox ESR, WebKitGTK under Xvfb), served by the tests' own
# server and by a stock nginx, with the two monospace fonts a Debian system
# may pick, and audited by Lighthouse. The build installs the tests' tools by
# npm ci from web/package-lock.json. Playwright needs Node.js 20 or later; a
# machine whose Node.js is not Debian's has its own npm already. The stage is
# there for the browser tests, so a test skipped for want of its browser
# fails it.
packages emscripten chromium firefox-esr webkit2gtk-driver xvfb xauth \
  nginx-light fonts-noto-mono fonts-dejavu-core fontconfig
command -v npm >/dev/null || packages nodejs npm
web_log=$(mktemp)
workflow web >"$web_log" 2>&1 || { cat "$web_log"; exit 1; }
grep -E 'Test +#|tests passed' "$web_log"
grep -hE 'the site:|lighthouse (phone|desktop):|^[a-z]+: [0-9]+ turns|320 x 568:' \
  build/web/Testing/Temporary/LastTest.log || true
if grep -qE 'Skipped|Not Run' "$web_log"; then
  cat "$web_log"
  echo "the page's tests did not all run"
  exit 1
fi
echo "screenshots: build/web/web.*/*.png"
rm -f "$web_log"
