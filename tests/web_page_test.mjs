// Plays the page (build/web/site) in headless Chromium, driven by Playwright,
// as a player would: by taps on a phone, by keys alone, with a screen
// reader's view of it, offline after one visit, and where it cannot play.
//
//   node tests/web_page_test.mjs --site DIR --npm DIR --out DIR [--chromium PATH]
//
// The options are web_test_support.mjs's testOptions().

import assert from 'node:assert/strict';
import { readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { serveSite, testOptions } from './web_test_support.mjs';

// --- What the test knows of the game's words, in one place. The game's own
// come from the golden transcript of a whole game (tests/transcript), made
// natively, where they can; the page shows the questions of its own draw.
const kTranscriptDir = fileURLToPath(new URL('transcript/', import.meta.url));
const kGolden = {
  input: readFileSync(join(kTranscriptDir, 'whole_game.in'), 'utf8'),
  output: readFileSync(join(kTranscriptDir, 'whole_game.out'), 'utf8'),
  // Where the native transcript marks a pause, the page shows its prompt.
  pauseMark: '[pause]',
};
// A text that the consoles write of their own, as src/console_texts.h
// spells it for every console.
function consoleText(name) {
  const header = readFileSync(
    fileURLToPath(new URL('../src/console_texts.h', import.meta.url)), 'utf8');
  const spelled = header.match(new RegExp(`${name}\\[\\] =\\s*"([^"]*)";`));
  assert.ok(spelled, `src/console_texts.h spells no ${name}`);
  return spelled[1];
}
// The golden transcript's lines, with their blanks squeezed, as the page's
// transcript holds them.
function goldenLines() {
  return kGolden.output.split('\n').map((line) => line.replace(/\s+/g, ' ').trim())
    .filter((line) => line !== '');
}
const kGame = {
  menu: [{ key: 'P', text: 'play' }, { key: 'I', text: 'instructions' },
    { key: 'Q', text: 'quit' }],
  // The golden transcript's first line, and the line after a question's
  // choices.
  title: goldenLines()[0],
  banner: (turn) => `QUESTION #${turn}*`,
  ask: goldenLines()[goldenLines().findIndex((l) => l.startsWith('d. ')) + 1],
  feedback: /^(You are correct!|How could you get that wrong\?!)$/,
  correct: 'You are correct!',
  total: /You scored a total of (\d+)/,
  turns: 20,
  pointsPerAnswer: 25,
  pausePrompt: consoleText('kPausePrompt').trim(),
};
// The command that the page gives for serving it, as the README does.
const kServeCommand = 'python3 -m http.server -d build/web/site';
const kMaxSiteBytes = 450_000;
const kMaxSiteGzipBytes = 125_000;
// Ponderoo's, the terminal's, and its fit add-on's.
const kLicences = ['LICENSE.txt', 'LICENSE.xterm.txt', 'LICENSE.addon-fit.txt'];

const options = testOptions();
const chromiumPath = options.chromium;

const require = createRequire(join(options.npm, 'package.json'));
const { chromium } = require('playwright-core');
const { AxeBuilder } = require('@axe-core/playwright');
// Every rule of the axe-core that AxeBuilder runs, the experimental ones too.
const kAxeRules = createRequire(require.resolve('@axe-core/playwright'))(
  'axe-core').getRules().map((rule) => rule.ruleId);

let browser;
let site;
before(async () => {
  browser = await chromium.launch({ executablePath: chromiumPath });
  site = await serveSite(options.site);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const kPhone = {
  viewport: { width: 360, height: 740 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
};
const kDesktop = { viewport: { width: 1280, height: 800 } };

// Keeps the page's console errors and warnings, its uncaught errors and its
// Content-Security-Policy violations in `page.problems`.
async function watchProblems(page) {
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

async function openPage(contextOptions, url = site.url) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  await watchProblems(page);
  await page.goto(url);
  return page;
}

// --- What the page shows and says.
function squeeze(text) {
  return text.replace(/\s+/g, ' ').trim();
}
// The terminal's rows as one line: a word cut at a row's end shows as two.
async function terminalText(page) {
  return squeeze(await page.locator('.xterm-rows').innerText());
}
// Waits until the terminal, which draws at the next frame, ends with `ending`.
async function waitForTerminalEnd(page, ending) {
  await page.waitForFunction((wanted) => document.querySelector('.xterm-rows')
    .innerText.replace(/\s+/g, ' ').trim().endsWith(wanted), ending);
}
async function transcriptLines(page) {
  return page.locator('#transcript p').allTextContents();
}
// What the game said since the player's last answer.
async function lastTurn(page) {
  return page.locator('#transcript > div').last().locator('p').allTextContents();
}
// The terminal's columns and rows.
async function terminalSize(page) {
  const size = await page.locator('#terminal').getAttribute('data-size');
  const [columns, rows] = size.split('x').map(Number);
  return { columns, rows };
}
async function choiceButtons(page) {
  return page.locator('#choices button').all();
}
async function waitForTranscript(page, text) {
  await page.waitForFunction((wanted) =>
    document.getElementById('transcript').textContent.includes(wanted), text);
}
// Waits for the question of `turn` and its four buttons.
async function waitForQuestion(page, turn) {
  await waitForTranscript(page, kGame.banner(turn));
  await page.locator('#choices button').nth(3).waitFor();
}
async function waitForPause(page) {
  await page.getByRole('button', { name: 'Continue', exact: true }).waitFor();
}

// The score the transcript's feedback adds up to, and the one the rating
// gives.
async function scores(page) {
  const lines = await transcriptLines(page);
  const right = lines.filter((line) => line === kGame.correct).length;
  const rating = lines.join(' ').match(kGame.total);
  return { counted: right * kGame.pointsPerAnswer, rated: Number(rating?.[1]) };
}

// Plays a whole game by taps alone, always the first choice; `atQuestion`
// runs at question 1.
async function playByTaps(page, atQuestion = async () => {}) {
  await page.getByRole('button', { name: 'P. play' }).tap();
  await waitForPause(page);
  await page.getByRole('button', { name: 'Continue' }).tap();
  for (let turn = 1; turn <= kGame.turns; ++turn) {
    await waitForQuestion(page, turn);
    if (turn === 1) await atQuestion();
    await page.locator('#choices button').first().tap();
  }
  await waitForTranscript(page, 'You scored a total of');
  await waitForPause(page);
}

// Plays a whole game by keys alone, answering `b` throughout; `atQuestion`
// and `atRating` run at question 1 and at the closing pause.
async function playByKeys(page, { atQuestion, atRating } = {}) {
  await page.keyboard.type('p');
  await page.keyboard.press('Enter');
  await waitForPause(page);
  await page.keyboard.press('Enter');
  for (let turn = 1; turn <= kGame.turns; ++turn) {
    await waitForQuestion(page, turn);
    if (turn === 1 && atQuestion) await atQuestion();
    await page.keyboard.type('b');
    await page.keyboard.press('Enter');
  }
  await waitForTranscript(page, 'You scored a total of');
  await waitForPause(page);
  if (atRating) await atRating();
  await page.keyboard.press('x');
  await page.locator('#over').waitFor();
}

async function expectNoAxeViolations(page, where) {
  const results = await new AxeBuilder({ page }).withRules(kAxeRules).analyze();
  assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.help}`), [],
    `axe at ${where}`);
}

// --- The cases.
describe('on a phone, by taps alone', () => {
  test('a whole game, the text whole and large enough, no sideways scrolling',
    async () => {
      const page = await openPage(kPhone);
      await page.locator('#choices button').nth(2).waitFor();
      const width = await page.evaluate(() => ({
        scroll: document.documentElement.scrollWidth,
        view: window.innerWidth,
        font: parseFloat(getComputedStyle(
          document.querySelector('.xterm-rows')).fontSize),
      }));
      assert.ok(width.scroll <= width.view, `scrollWidth ${width.scroll}`);
      assert.ok(width.font >= 12, `font ${width.font}px`);
      const { columns } = await terminalSize(page);
      assert.ok(columns < 80, `${columns} columns at 360 px`);

      await playByTaps(page, async () => {
        for (const choice of await choiceButtons(page)) {
          const box = await choice.boundingBox();
          assert.ok(box.width >= 44 && box.height >= 44,
            `button ${box.width} x ${box.height}`);
        }
        // Every line the game wrote is on screen whole: wrapped at blanks
        // only, on the page only.
        const shown = await terminalText(page);
        for (const line of await lastTurn(page)) {
          assert.ok(shown.includes(line), `"${line}" not whole in the terminal`);
        }
        await page.screenshot({ path: join(options.out, 'phone-question.png') });
      });
      const { counted, rated } = await scores(page);
      assert.equal(rated, counted);
      await page.getByRole('button', { name: 'Continue' }).tap();
      // Another game starts afresh, in the terminal and in the transcript.
      await page.getByRole('button', { name: 'Play again' }).tap();
      await page.locator('#choices button').nth(2).waitFor();
      const again = await transcriptLines(page);
      assert.equal(again[0], kGame.title);
      assert.ok(!again.some((line) => kGame.feedback.test(line)));
      assert.ok((await terminalText(page)).startsWith(kGame.title));
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });

  test('the terminal follows a rotation', async () => {
    const page = await openPage(kPhone);
    await page.locator('#choices button').nth(2).waitFor();
    const upright = (await terminalSize(page)).columns;
    await page.setViewportSize({ width: 740, height: 360 });
    await page.waitForFunction((before) => Number(document
      .getElementById('terminal').dataset.size.split('x')[0]) > before, upright);
    // The title, wrapped anew, is still whole.
    assert.ok((await terminalText(page)).includes(kGame.title));
    await page.context().close();
  });
});

describe('by keys alone', () => {
  test('a whole game; Tab and Shift+Tab leave and come back, never an answer',
    async () => {
      const page = await openPage(kDesktop);
      await page.locator('#choices button').nth(2).waitFor();
      const size = await terminalSize(page);
      assert.ok(size.columns >= 80 && size.rows >= 24,
        `${size.columns} x ${size.rows} on a wide screen`);
      const focus = () => page.evaluate(() => ({
        inTerminal: document.activeElement.classList
          .contains('xterm-helper-textarea'),
        name: document.activeElement.textContent,
        ring: getComputedStyle(document.getElementById('terminal')).outlineStyle,
      }));

      await playByKeys(page, {
        atQuestion: async () => {
          const start = await focus();
          assert.ok(start.inTerminal, 'the game has the focus');
          assert.equal(start.ring, 'solid');
          const before = await transcriptLines(page);
          await page.keyboard.press('Tab');
          assert.equal((await focus()).inTerminal, false, 'Tab leaves');
          await page.keyboard.press('Shift+Tab');
          assert.ok((await focus()).inTerminal, 'Shift+Tab comes back');
          // Tab past the four answers and on to the footer's links.
          for (let step = 0; step < 5; ++step) await page.keyboard.press('Tab');
          assert.equal(await page.evaluate(() =>
            document.activeElement.closest('footer') !== null), true);
          await page.locator('.xterm-helper-textarea').focus();
          assert.deepEqual(await transcriptLines(page), before,
            'the game took nothing');
          // Nor did the terminal show anything typed after the prompt.
          assert.ok((await terminalText(page)).endsWith(`${kGame.ask} :`));
        },
        atRating: async () => {
          await expectNoAxeViolations(page, 'the rating');
          await page.screenshot({ path: join(options.out, 'desktop-rating.png') });
        },
      });
      const lines = await transcriptLines(page);
      assert.equal(lines.filter((line) => kGame.feedback.test(line)).length,
        kGame.turns, 'one feedback per answer');
      assert.equal(lines.filter((l) => l.includes(kGame.banner(2))).length, 1);
      const { counted, rated } = await scores(page);
      assert.equal(rated, counted);
      assert.deepEqual(page.problems, [], 'no script error, no policy violation');
      await page.context().close();
    });
});

// A game's lines as the page's transcript holds them, each prompt joined to
// what follows it, and with what depends on the questions drawn (and so on
// the platform's rand) left out: the question, its choices, the feedback,
// the score and the rating.
function gameShape(lines) {
  const joined = [];
  for (const line of lines) {
    if (joined.at(-1) === ':') joined[joined.length - 1] = `: ${line}`;
    else joined.push(line.replace(/^:\s*(?=\S)/, ': '));
  }
  return joined.map((line, index) => {
    if (/QUESTION #\d+/.test(joined[index - 1] ?? '')) return '(question)';
    if (/^[a-d]\. /.test(line)) return `${line.slice(0, 2)} (choice)`;
    if (/^: (You are correct!|How could you get that wrong\?!)$/.test(line)) {
      return ': (feedback)';
    }
    if (/^You (now )?have \d+ points!!!$/.test(line)) return '(score)';
    if (line.includes('scored a total of')) return '(rating)';
    return line;
  });
}

describe('the golden transcript', () => {
  test('the page says what the game says natively, given the same keys',
    async () => {
      const page = await openPage(kDesktop);
      // The menu's keys up to the one that leads on, then the answers.
      const lines = kGolden.input.split('\n').filter((line) => line !== '');
      const menu = lines.slice(0, lines.length - kGame.turns);
      const answers = lines.slice(lines.length - kGame.turns);
      for (const key of menu) {
        await page.locator('#choices button').nth(2).waitFor();
        await page.keyboard.type(key);
        await page.keyboard.press('Enter');
      }
      const pauses = kGolden.output.split(kGolden.pauseMark).length - 1;
      for (let pause = 0; pause < pauses - 1; ++pause) {
        await waitForPause(page);
        await page.keyboard.press('Enter');
      }
      for (const [turn, answer] of answers.entries()) {
        await waitForQuestion(page, turn + 1);
        await page.keyboard.type(answer);
        await page.keyboard.press('Enter');
      }
      await waitForTranscript(page, 'scored a total of');
      await waitForPause(page);

      const golden = goldenLines().flatMap((line) => line
        .replaceAll(kGolden.pauseMark, `${kGame.pausePrompt}\n`).split('\n'))
        .filter((line) => line !== '');
      assert.deepEqual(gameShape(await transcriptLines(page)),
        gameShape(golden));
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });
});

describe('keys and taps together', () => {
  test('a key on a button goes to the game; a tap replaces a line half typed',
    async () => {
      const page = await openPage(kDesktop);
      await page.locator('#choices button').nth(2).waitFor();
      await page.keyboard.type('p');
      await page.keyboard.press('Enter');
      await waitForPause(page);
      await page.keyboard.press('Enter');
      await waitForQuestion(page, 1);
      await page.keyboard.press('Tab');
      await page.keyboard.press('z');
      assert.ok(await page.evaluate(() => document.activeElement.classList
        .contains('xterm-helper-textarea')), 'the terminal has the focus back');
      await waitForTerminalEnd(page, `${kGame.ask} : z`);
      await page.locator('#choices button').nth(2).click();
      await waitForQuestion(page, 2);
      // The z is gone: question 2 waits for its own answer.
      await page.waitForTimeout(300);
      const lines = await transcriptLines(page);
      assert.equal(lines.filter((line) => kGame.feedback.test(line)).length, 1);
      assert.ok(!lines.some((line) => line.includes(kGame.banner(3))));
      assert.ok((await terminalText(page)).includes(`${kGame.ask} : c `));
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });
});

describe('for a screen reader', () => {
  test('the question and its choices are text and named buttons, the '
    + 'feedback reaches the live region once', async () => {
    const page = await openPage(kDesktop);
    await page.locator('#choices button').nth(2).waitFor();
    await expectNoAxeViolations(page, 'the menu');
    for (const { key, text } of kGame.menu) {
      await page.getByRole('button', { name: `${key}. ${text}`, exact: true })
        .waitFor();
    }
    await page.keyboard.type('p');
    await page.keyboard.press('Enter');
    await waitForPause(page);
    await page.keyboard.press('Enter');
    await waitForQuestion(page, 1);
    await expectNoAxeViolations(page, 'a question');

    const log = page.getByRole('log', { name: 'What the game says' });
    const tree = await log.ariaSnapshot();
    assert.ok(tree.includes(kGame.banner(1)), tree);
    assert.ok(tree.includes(kGame.ask), tree);
    const choices = (await lastTurn(page)).filter((l) => /^[a-d]\. /.test(l));
    const shown = await terminalText(page);
    for (const [index, letter] of ['a', 'b', 'c', 'd'].entries()) {
      assert.ok(choices[index].startsWith(`${letter}. `), choices[index]);
      assert.ok(shown.includes(choices[index]));
      await page.getByRole('button', { name: choices[index], exact: true })
        .waitFor({ timeout: 1000 });
    }

    await page.keyboard.type('c');
    await page.keyboard.press('Enter');
    await waitForQuestion(page, 2);
    const turn = await lastTurn(page);
    assert.match(turn[0], kGame.feedback);
    assert.ok(turn.some((line) => line.includes(kGame.banner(2))));
    assert.equal(await log.getAttribute('aria-live') ?? 'polite', 'polite');
    const everything = (await log.textContent());
    assert.equal(everything.split(kGame.banner(1)).length, 2, 'said once');
    await page.context().close();
  });
});

describe('installed and offline', () => {
  test('after one visit the page is installable and plays with no network',
    async () => {
      const ownSite = await serveSite(options.site);
      // A profile of its own: Chromium installs nothing from an incognito one.
      const profile = join(options.out, 'profile');
      rmSync(profile, { recursive: true, force: true });
      const context = await chromium.launchPersistentContext(profile,
        { executablePath: chromiumPath, ...kDesktop });
      const page = context.pages()[0] ?? await context.newPage();
      await watchProblems(page);
      await page.goto(ownSite.url);
      await page.locator('#choices button').nth(2).waitFor();
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } =
        await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const icon = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=icon]');
        return (await fetch(link.href)).ok;
      });
      assert.ok(icon, 'the tab has its icon');

      await ownSite.close();
      await context.setOffline(true);
      await page.reload();
      await page.locator('#choices button').nth(2).waitFor();
      await page.locator('.xterm-helper-textarea').focus();
      await playByKeys(page);
      assert.deepEqual(page.problems, []);
      await context.close();
    });

  test('the worker keeps every file of the site', () => {
    const worker = readFileSync(join(options.site, 'sw.js'), 'utf8');
    const kept = JSON.parse(worker.match(/siteFiles = (\[[^\]]*\])/)[1]
      .replaceAll("'", '"'));
    const files = readdirSync(options.site).filter((name) => name !== 'sw.js');
    assert.deepEqual(kept.filter((name) => name !== './').sort(), files.sort());
    assert.match(worker, /cacheName = 'ponderoo-[0-9a-f]{16}'/);
  });
});

describe('a clear word when it cannot play', () => {
  const cases = [
    { name: 'the .wasm is blocked', block: '**/*.wasm', says: /could not start/ },
    { name: 'the game\'s module is blocked', block: '**/ponderoo.mjs',
      says: /could not start/ },
    { name: 'the terminal is blocked', block: '**/xterm.mjs',
      says: /could not load its page's script/ },
  ];
  for (const { name, block, says } of cases) {
    test(name, async () => {
      const context = await browser.newContext(kDesktop);
      await context.route(block, (route) => route.abort());
      const page = await context.newPage();
      await page.goto(site.url);
      await page.waitForFunction(() =>
        document.getElementById('trouble').textContent !== '');
      const alert = page.getByRole('alert');
      assert.match(await alert.textContent(), says);
      await context.close();
    });
  }

  test('opened from a file, it says to serve it', async () => {
    const page = await openPage(kDesktop,
      pathToFileURL(join(options.site, 'index.html')).href);
    const alert = page.getByRole('alert');
    await page.waitForFunction(() =>
      document.getElementById('trouble').textContent !== '');
    const text = await alert.textContent();
    assert.match(text, /must be served|Serve the folder/);
    assert.ok(text.includes(kServeCommand), text);
    await page.context().close();
  });

  test('with scripts off, it says so', async () => {
    const page = await openPage({ ...kDesktop, javaScriptEnabled: false });
    const note = page.locator('noscript p, p.trouble');
    assert.match(await note.innerText(), /needs JavaScript/);
    assert.ok((await note.innerText()).includes(kServeCommand));
    await page.context().close();
  });
});

describe('a well-formed page', () => {
  for (const [device, contextOptions] of [['phone', kPhone], ['desktop', kDesktop]]) {
    test(`no layout shift as the terminal opens, on a ${device}`, async () => {
      const page = await openPage(contextOptions);
      await page.locator('#choices button').nth(2).waitFor();
      const shift = await page.evaluate(() => new Promise((resolve) => {
        let sum = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) sum += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
        setTimeout(() => resolve(sum), 500);
      }));
      assert.equal(shift, 0, 'layout shift');
      await page.context().close();
    });
  }

  test('its head: a description, a heading, a policy for scripts', async () => {
    const page = await openPage(kDesktop);
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name=description]')?.content,
      headings: document.querySelectorAll('h1').length,
      policy: document.querySelector(
        'meta[http-equiv=Content-Security-Policy]')?.content,
    }));
    assert.ok(head.description.length > 50, head.description);
    assert.equal(head.headings, 1);
    const scripts = head.policy.match(/script-src ([^;]*)/)[1];
    assert.equal(scripts, "'self' 'wasm-unsafe-eval'");
    assert.match(head.policy, /default-src 'self'/);
    await page.context().close();
  });

  for (const width of [320, 1920]) {
    test(`centred and whole at ${width} px`, async () => {
      const page = await openPage({ viewport: { width, height: 800 } });
      await page.locator('#choices button').nth(2).waitFor();
      const box = await page.evaluate(() => {
        const main = document.querySelector('main').getBoundingClientRect();
        return { left: main.left, right: window.innerWidth - main.right,
          scroll: document.documentElement.scrollWidth };
      });
      assert.ok(box.scroll <= width, `scrollWidth ${box.scroll}`);
      assert.ok(Math.abs(box.left - box.right) <= 1, JSON.stringify(box));
      await page.context().close();
    });
  }

  test('the site is small and carries every licence', () => {
    let bytes = 0;
    let gzipped = 0;
    for (const name of readdirSync(options.site)) {
      const content = readFileSync(join(options.site, name));
      bytes += statSync(join(options.site, name)).size;
      gzipped += gzipSync(content, { level: 9 }).length;
    }
    const wasm = readFileSync(join(options.site, 'ponderoo.wasm'));
    console.log(`the site: ${bytes} bytes, ${gzipped} gzipped; its .wasm: `
      + `${wasm.length} bytes, ${gzipSync(wasm, { level: 9 }).length} gzipped`);
    assert.ok(bytes <= kMaxSiteBytes, `${bytes} bytes`);
    assert.ok(gzipped <= kMaxSiteGzipBytes, `${gzipped} bytes gzipped`);
    const page = readFileSync(join(options.site, 'index.html'), 'utf8');
    for (const licence of kLicences) {
      assert.ok(statSync(join(options.site, licence)).size > 0, licence);
      assert.ok(page.includes(`href="${licence}"`), licence);
    }
  });
});
