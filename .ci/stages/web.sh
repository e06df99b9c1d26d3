# The page: built by Emscripten, played and audited in headless browsers
# The build installs, by npm ci from web/package-lock.json, the page's
# terminal and its fit add-on, and the tests' Playwright, axe-core and
# Lighthouse, at exactly the versions the lockfile pins. Playwright needs
# Node.js 20 or later; a machine whose Node.js is not Debian's has its own
# npm already. The stage is there for the browser tests, so a test skipped
# for want of Chromium fails it.
packages emscripten chromium
command -v npm >/dev/null || packages nodejs npm
web_log=$(mktemp)
workflow web >"$web_log" 2>&1 || { cat "$web_log"; exit 1; }
grep -E 'Test +#|tests passed' "$web_log"
grep -hE 'the site:|lighthouse (phone|desktop):' \
  build/web/Testing/Temporary/LastTest.log || true
if grep -qE 'Skipped|Not Run' "$web_log"; then
  cat "$web_log"
  echo "the page's tests did not run"
  exit 1
fi
echo "screenshots: build/web/web.page/phone-question.png, build/web/web.page/desktop-rating.png"
rm -f "$web_log"

