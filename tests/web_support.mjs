// What the page's tests share: their command line, the game's texts, the
// site served on this machine as web servers serve it, and the three browser
// engines that play it (Chromium through Playwright, Firefox through
// Puppeteer over WebDriver BiDi, WebKitGTK through its WebDriver).
//
// Every test script takes the same options:
//
//   --site DIR      the built site (build/web/site)
//   --npm DIR       the folder that `npm ci` filled from web/package-lock.json
//   --out DIR       where the test writes its screenshots and scratch files
//   --engine NAME   chromium, firefox or webkit (chromium if not given)
//   --browser PATH  the engine's program, looked for on PATH if not given
//   --font FAMILY   the monospace font the browser is given, through a
//                   fontconfig file of the test's own

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { createServer as createNetServer } from 'node:net';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

// --- The command line. A test that cannot run here exits with this status,
// which CTest reports as skipped.
export const kSkipped = 77;

export function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkipped);
}

function onPath(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  return '';
}

const kEnginePrograms = {
  chromium: ['chromium', 'chromium-browser', 'google-chrome'],
  firefox: ['firefox-esr', 'firefox'],
  webkit: ['WebKitWebDriver'],
};

export const options = (() => {
  const { values } = parseArgs({
    options: {
      site: { type: 'string' },
      npm: { type: 'string' },
      out: { type: 'string' },
      engine: { type: 'string', default: 'chromium' },
      browser: { type: 'string', default: '' },
      font: { type: 'string', default: '' },
    },
  });
  assert.ok(values.site && values.npm && values.out,
    'usage: --site DIR --npm DIR --out DIR [--engine NAME] [--browser PATH] [--font FAMILY]');
  assert.ok(values.engine in kEnginePrograms, `no engine ${values.engine}`);
  const browser = values.browser || onPath(kEnginePrograms[values.engine]);
  if (browser === '') skip(`no ${values.engine} found`);
  if (values.engine === 'webkit' && onPath(['xvfb-run']) === '') {
    skip('WebKitWebDriver needs xvfb-run');
  }
  mkdirSync(values.out, { recursive: true });
  return { ...values, site: resolve(values.site), npm: resolve(values.npm),
    out: resolve(values.out), browser };
})();

export const requireFromNpm = createRequire(join(options.npm, 'package.json'));

// The environment a browser runs in: with --font, a fontconfig file that
// makes FAMILY the monospace font.
export function browserEnvironment() {
  if (options.font === '') return { ...process.env };
  const config = join(options.out, 'fonts.conf');
  writeFileSync(config, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test qual="any" name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>${options.font}</string></edit>
  </match>
</fontconfig>
`);
  const listed = execFileSync('fc-match', ['monospace'],
    { env: { ...process.env, FONTCONFIG_FILE: config } }).toString();
  if (!listed.includes(options.font)) skip(`no ${options.font} installed (${listed.trim()})`);
  return { ...process.env, FONTCONFIG_FILE: config };
}

// --- The game's texts, as the tests know them: the golden transcript of a
// whole game, and the texts of tests/support/game_texts.h.
const kTestsDir = fileURLToPath(new URL('.', import.meta.url));

export const kGolden = {
  input: readFileSync(join(kTestsDir, 'transcript/whole_game.in'), 'utf8'),
  output: readFileSync(join(kTestsDir, 'transcript/whole_game.out'), 'utf8'),
  // Where the transcript's console paused.
  pauseMark: '[pause]',
};

function cString(literals) {
  return [...literals.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map(([, body]) => body
    .replace(/\\(.)/g, (_, escaped) => ({ n: '\n', t: '\t' })[escaped] ?? escaped))
    .join('');
}

export const kTexts = (() => {
  const header = readFileSync(join(kTestsDir, 'support/game_texts.h'), 'utf8');
  const texts = {};
  for (const [, name, literals] of header.matchAll(
    /constexpr std::string_view (k\w+) =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);/g)) {
    texts[name] = cString(literals);
  }
  const table = header.slice(header.indexOf('kRatings[]'));
  texts.ratings = [...table.matchAll(
    /\{(\d+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\}/g)]
    .map(([, lowest, opening, closing]) => ({
      lowest: Number(lowest), opening: cString(opening), closing: cString(closing),
    }));
  for (const name of ['kTitleAndMenu', 'kBannerOpening', 'kBannerClosing',
    'kAnswerPrompt', 'kCorrect', 'kWrong', 'kScoreClosing']) {
    assert.ok(name in texts, `tests/support/game_texts.h has no ${name}`);
  }
  assert.ok(texts.ratings.length > 0, 'tests/support/game_texts.h has no ratings');
  return texts;
})();

// The number of turns a game has, as the golden game starts it.
export const kTurns = Number(kGolden.output.slice(
  kGolden.output.indexOf(kTexts.kGameStartOpening) + kTexts.kGameStartOpening.length)
  .match(/^\d+/)[0]);

// The points a right answer brings: the golden game's first answer is right.
export const kPointsPerRight = (() => {
  const after = kGolden.output.indexOf(kTexts.kCorrect);
  assert.ok(after >= 0 && after < kGolden.output.indexOf(kTexts.kWrong));
  return Number(kGolden.output.slice(after + kTexts.kCorrect.length).match(/^\d+/)[0]);
})();

export function banner(turn) {
  return `${kTexts.kBannerOpening}${turn}${kTexts.kBannerClosing}`;
}

// How many answers the game has taken in `text`: one verdict each.
export function answersIn(text) {
  return text.split(kTexts.kCorrect).length + text.split(kTexts.kWrong).length - 2;
}

// The rating the game ends `text` with, or null: its row and its score.
export function ratingIn(text) {
  for (const row of kTexts.ratings) {
    const at = text.lastIndexOf(row.opening);
    if (at < 0) continue;
    const rest = text.slice(at + row.opening.length);
    const score = rest.match(/^\d+/);
    if (score && rest.slice(score[0].length).startsWith(row.closing)) {
      return { row, score: Number(score[0]) };
    }
  }
  return null;
}

// Checks a whole game's text, as the page's log holds it, against the golden
// game's: everything up to the first question is the transcript's own, with
// the player's keys and the pauses where the page shows them; then each turn
// has its banner, the question, its four choices as the buttons named them,
// the answer prompt and a verdict whose score adds up; and the game closes
// with the rating that its score earns.
export function checkWholeGame(text, { choicesByTurn }) {
  const start = text.indexOf(banner(1));
  assert.ok(start >= 0, 'no first question');
  for (let turn = 1; turn <= kTurns; ++turn) {
    const at = text.indexOf(banner(turn));
    assert.ok(at >= 0, `no question ${turn}`);
    const turnText = text.slice(at + banner(turn).length,
      turn < kTurns ? text.indexOf(banner(turn + 1)) : undefined);
    const choices = choicesByTurn[turn - 1];
    assert.equal(choices.length, 4, `turn ${turn}: ${choices}`);
    // A button's name is squeezed; the game's line may end in a blank.
    const lines = turnText.split('\n').map((line) => line.trimEnd());
    const first = lines.indexOf(choices[0]);
    assert.ok(first > 0, `turn ${turn}: the choice "${choices[0]}" is no line of\n${turnText}`);
    assert.deepEqual(lines.slice(first, first + 4), choices, `turn ${turn}`);
    assert.ok(turnText.includes(kTexts.kAnswerPrompt), `turn ${turn}: no prompt`);
    assert.equal(answersIn(turnText), 1, `turn ${turn}: one verdict`);
  }
  const rights = text.split(kTexts.kCorrect).length - 1;
  const rating = ratingIn(text);
  assert.ok(rating, `no rating at the end:\n${text.slice(-400)}`);
  assert.equal(rating.score, rights * kPointsPerRight, 'the score adds up');
  assert.ok(rating.score >= rating.row.lowest, `${rating.score} rated as ${rating.row.lowest}+`);
  return { rights, score: rating.score, before: text.slice(0, start) };
}

// --- Serving the site. `headers(name, stats)` gives the caching headers of a
// file; the default asks the browser to revalidate every time. The root can
// be changed while the server runs (a release). Compresses with gzip for a
// browser that takes it.
const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

export const kNoCache = () => ({ 'Cache-Control': 'no-cache' });

export function serveSite(root, { headers = kNoCache, stall = () => false } = {}) {
  const served = { root, requests: [] };
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const name = normalize(path.endsWith('/') ? `${path}index.html` : path);
    served.requests.push(name);
    if (stall(name)) return; // never answered
    let body;
    let stats;
    try {
      stats = await stat(join(served.root, name));
      body = await readFile(join(served.root, name));
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    const head = { 'Content-Type': kTypes[extname(name)] ?? 'application/octet-stream',
      ...headers(name, stats) };
    const since = request.headers['if-modified-since'];
    if (since && head['Last-Modified'] && Date.parse(since) >= Date.parse(head['Last-Modified'])) {
      response.writeHead(304, head);
      response.end();
      return;
    }
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = gzipSync(body, { level: 9 });
      head['Content-Encoding'] = 'gzip';
    }
    head['Content-Length'] = body.length;
    response.writeHead(200, head);
    response.end(body);
  });
  return new Promise((done) => {
    server.listen(0, '127.0.0.1', () => {
      served.url = `http://127.0.0.1:${server.address().port}/`;
      served.close = () => new Promise((closed) => {
        server.closeAllConnections();
        server.close(closed);
      });
      done(served);
    });
  });
}

// A port that nothing listens on just now.
export function freePort() {
  return new Promise((done) => {
    const probe = createNetServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

// --- The engines. Each session plays one page at one window size and offers
// the same few calls: goto(url), evaluate(fn, arg) (fn runs in the page on
// one argument and returns JSON), tap(role, name), waitFor(fn, what, arg),
// screenshot(path)
// and close(). Controls are found by their role and accessible name.

// Finds, in the page, the visible element of `role` whose accessible name is
// `name`: its aria-labelledby's, its aria-label or its text. It is run in
// the page of the engines whose drivers find no element by its name.
function findByRoleInPage(role, name) {
  const squeeze = (text) => text.replace(/\s+/g, ' ').trim();
  const nameOf = (element) => {
    const ids = element.getAttribute('aria-labelledby');
    if (ids) {
      return squeeze(ids.split(/\s+/)
        .map((id) => document.getElementById(id)?.textContent ?? '').join(' '));
    }
    return squeeze(element.getAttribute('aria-label') ?? element.textContent);
  };
  const selector = { button: 'button, [role=button]', textbox: 'input, textarea, [role=textbox]' }[role]
    ?? `[role=${role}]`;
  return [...document.querySelectorAll(selector)].find((element) =>
    element.getClientRects().length > 0 && !element.closest('[hidden]')
    && nameOf(element) === name) ?? null;
}

async function pollUntil(check, what, timeout = 30_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => { setTimeout(done, 50); });
  }
}

async function chromiumSession({ width, height, phone }) {
  const { chromium } = requireFromNpm('playwright-core');
  const browser = await chromium.launch({ executablePath: options.browser,
    env: browserEnvironment() });
  const context = await browser.newContext({ viewport: { width, height },
    ...(phone ? { deviceScaleFactor: 2, isMobile: true, hasTouch: true } : {}) });
  const page = await context.newPage();
  return {
    page,
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    tap: (role, name) => page.getByRole(role, { name, exact: true })[phone ? 'tap' : 'click'](),
    screenshot: (path) => page.screenshot({ path }),
    close: () => browser.close(),
  };
}

async function firefoxSession({ width, height, phone }) {
  const puppeteer = requireFromNpm('puppeteer-core');
  const profile = join(options.out, 'firefox-profile');
  const browser = await puppeteer.launch({ browser: 'firefox',
    executablePath: options.browser, headless: true, userDataDir: profile,
    env: browserEnvironment() });
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: phone });
  return {
    page,
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    async tap(role, name) {
      const element = await page.evaluateHandle(findByRoleInPage, role, name);
      assert.ok(await element.evaluate((found) => found !== null), `no ${role} "${name}"`);
      await (phone ? element.tap() : element.click());
    },
    screenshot: (path) => page.screenshot({ path }),
    close: () => browser.close(),
  };
}

// WebKitGTK's WebDriver, spoken over plain HTTP: the driver runs under
// xvfb-run with MiniBrowser as its browser.
async function webkitSession({ width, height }) {
  const port = await freePort();
  const driver = spawn('xvfb-run', ['-a', '-s', '-screen 0 1920x1080x24',
    options.browser, `--port=${port}`, '--host=127.0.0.1'],
  { env: browserEnvironment(), stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let driverErrors = '';
  driver.stderr.on('data', (chunk) => { driverErrors += chunk; });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, { method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    return value;
  };
  await pollUntil(() => fetch(`${base}/status`).then((r) => r.ok, () => false),
    `WebKitWebDriver to listen (${driverErrors})`);
  const miniBrowser = onPath(['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser', 'MiniBrowser']);
  const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
  } } });
  const session = `/session/${sessionId}`;
  // The window's outer size holds MiniBrowser's own bars: grow it until the
  // page's viewport is the size asked for.
  const resize = async () => {
    let rect = { width, height };
    for (let step = 0; step < 3; ++step) {
      await call('POST', `${session}/window/rect`, rect);
      const inner = await call('POST', `${session}/execute/sync`, {
        script: 'return [innerWidth, innerHeight];', args: [] });
      if (inner[0] === width && inner[1] === height) return;
      rect = { width: rect.width + width - inner[0], height: rect.height + height - inner[1] };
    }
  };
  const elementKey = 'element-6066-11e4-a52e-4f735466cecf';
  return {
    async goto(url) {
      await call('POST', `${session}/url`, { url });
      await resize();
    },
    evaluate: (fn, arg) => call('POST', `${session}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve((${fn})(arguments[0]))
          .then(done, (error) => done({ webdriverError: String(error) }));`,
      args: [arg] }).then((value) => {
      if (value?.webdriverError) throw new Error(value.webdriverError);
      return value;
    }),
    async tap(role, name) {
      const element = await call('POST', `${session}/execute/sync`,
        { script: `return (${findByRoleInPage})(arguments[0], arguments[1]);`,
          args: [role, name] });
      assert.ok(element, `no ${role} "${name}"`);
      await call('POST', `${session}/element/${element[elementKey]}/click`, {});
    },
    async screenshot(path) {
      writeFileSync(path, Buffer.from(await call('GET', `${session}/screenshot`), 'base64'));
    },
    async close() {
      await call('DELETE', session).catch(() => {});
      try { process.kill(-driver.pid); } catch { /* already gone */ }
    },
  };
}

// Opens a session of the engine of --engine at a window of `width` x
// `height`, as a phone (touch, a small screen's scale) if `phone`.
export async function openSession({ width, height, phone = false }) {
  const open = { chromium: chromiumSession, firefox: firefoxSession,
    webkit: webkitSession }[options.engine];
  const session = await open({ width, height, phone });
  session.waitFor = (fn, what, arg) =>
    pollUntil(() => session.evaluate(fn, arg), what);
  return session;
}

// --- What every engine's page shows, read in the page.

// The game's text: the log's text, as the game wrote it.
export function logTextInPage() {
  return [...document.querySelectorAll('[role=log]')]
    .find((log) => log.getAttribute('aria-label') === 'What the game says'
      || log.getAttribute('aria-labelledby'))?.textContent ?? null;
}

// The names of the buttons in the Answers group, each squeezed.
export function answerNamesInPage() {
  const group = [...document.querySelectorAll('[role=group]')]
    .find((element) => element.getAttribute('aria-label') === 'Answers');
  return group ? [...group.querySelectorAll('button')]
    .map((b) => (b.getAttribute('aria-label') ?? b.textContent).replace(/\s+/g, ' ').trim())
    : [];
}

// --- Chromium through Playwright, for the tests that need more than the
// sessions above: many pages, the network, the accessibility tree.
export const kPhone = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2,
  isMobile: true, hasTouch: true };
export const kDesktop = { viewport: { width: 1280, height: 800 } };

export const playwright = () => requireFromNpm('playwright-core');

export function launchChromium() {
  return playwright().chromium.launch({ executablePath: options.browser,
    env: browserEnvironment() });
}

// Keeps the page's console errors and warnings, its uncaught errors and its
// Content-Security-Policy violations in `page.problems`.
export async function watchProblems(page) {
  page.problems = [];
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`policy violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  page.on('console', (message) => {
    if (['error', 'warning'].includes(message.type())) {
      page.problems.push(`${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => page.problems.push(`uncaught: ${error}`));
}

// A new page in a context of its own, open at `url`.
export async function openPage(browser, contextOptions, url) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  await watchProblems(page);
  if (url) await page.goto(url);
  return page;
}

// The page's controls and text, found by role and name.
export const gameLog = (page) => page.getByRole('log', { name: 'What the game says' });
export const answerGroup = (page) => page.getByRole('group', { name: 'Answers' });
export const answerButtons = (page) => answerGroup(page).getByRole('button');
export const answerField = (page) => page.getByRole('textbox', { name: 'Your answer' });
export const button = (page, name) => page.getByRole('button', { name, exact: true });

export const logText = (page) => gameLog(page).evaluate((log) => log.textContent);

export async function waitForLog(page, wanted) {
  await gameLog(page).evaluate((log, text) => new Promise((done) => {
    const check = () => { if (log.textContent.includes(text)) done(); else setTimeout(check, 20); };
    check();
  }), wanted);
}
export async function waitForMenu(page) {
  await button(page, 'Q. quit').waitFor();
}
export async function waitForPause(page) {
  await button(page, 'Continue').waitFor();
}
// Waits for the question of `turn` and its four buttons; returns their names.
export async function waitForQuestion(page, turn) {
  await waitForLog(page, banner(turn));
  await answerButtons(page).nth(3).waitFor();
  return (await answerButtons(page).allTextContents())
    .map((name) => name.replace(/\s+/g, ' ').trim());
}
// Lets any second activation that a page might take in go through.
export const settle = (page) => page.waitForTimeout(700);
// From the menu to question 1: play, then Continue, each pressed by
// `press` ('tap' on a phone, 'click' on a desktop) once the page has settled.
export async function startGame(page, press = 'tap') {
  await waitForMenu(page);
  await settle(page);
  await button(page, 'P. play')[press]();
  await waitForPause(page);
  await settle(page);
  await button(page, 'Continue')[press]();
  await waitForQuestion(page, 1);
}
