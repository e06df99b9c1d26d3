// Plays the page in headless Chromium, driven by Playwright, as players do:
// by keys alone against the golden game, by taps that come too fast, with a
// screen reader's view of it, offline after one visit, and where it cannot
// play. The options are web_support.mjs's.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import {
  answerButtons, answerField, answersIn, banner, browserEnvironment, button,
  checkWholeGame, gameLog, kDesktop, kGolden, kPhone, kTexts, kTurns,
  launchChromium, logText, openPage, options, playwright, requireFromNpm,
  serveSite, settle, startGame, waitForMenu, waitForPause, waitForQuestion,
  watchProblems,
} from './web_support.mjs';

// The command that the page gives for serving it, as the README does.
const kServeCommand = 'python3 -m http.server -d build/web/site';
const kMaxSiteGzipBytes = 50_000;

const { AxeBuilder } = requireFromNpm('@axe-core/playwright');

let browser;
let site;
before(async () => {
  browser = await launchChromium();
  site = await serveSite(options.site);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function expectNoAxeViolations(page, where) {
  const results = await new AxeBuilder({ page }).analyze();
  assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.help}`), [],
    `axe at ${where}`);
}

// The golden game's keys: the menu's, then one answer a turn.
const kGoldenKeys = kGolden.input.split('\n').filter((line) => line !== '');
const kMenuKeys = kGoldenKeys.slice(0, kGoldenKeys.length - kTurns);

describe('by keys alone', () => {
  test('the golden game: the same keys bring the same text, the questions '
    + 'aside', async () => {
    const page = await openPage(browser, kDesktop, site.url);
    await waitForMenu(page);
    await answerField(page).focus();
    for (const key of kMenuKeys) {
      await page.keyboard.type(key);
      await page.keyboard.press('Enter');
      await settle(page);
    }
    // The pauses before the first question: the page shows its own words
    // where the transcript has its mark.
    const golden = kGolden.output;
    const goldenBefore = golden.slice(0, golden.indexOf(banner(1)));
    const firstMark = goldenBefore.indexOf(kGolden.pauseMark);
    let pause;
    for (let mark = 0; mark < goldenBefore.split(kGolden.pauseMark).length - 1; ++mark) {
      await waitForPause(page);
      if (mark === 0) {
        const text = await logText(page);
        assert.equal(text.slice(0, firstMark), goldenBefore.slice(0, firstMark));
        pause = text.slice(firstMark);
        assert.notEqual(pause.trim(), '', 'the pause has words of its own');
      }
      await page.keyboard.press('Enter');
      await settle(page);
    }
    const choicesByTurn = [];
    const answers = kGoldenKeys.slice(kMenuKeys.length);
    for (let turn = 1; turn <= kTurns; ++turn) {
      choicesByTurn.push(await waitForQuestion(page, turn));
      assert.ok(await answerField(page).evaluate((field) => field === document.activeElement),
        'the field keeps the focus');
      await page.keyboard.type(answers[turn - 1]);
      await page.keyboard.press('Enter');
      await settle(page);
    }
    await waitForPause(page);
    const text = await logText(page);
    const { before } = checkWholeGame(text, { choicesByTurn });
    assert.equal(before, goldenBefore.replaceAll(kGolden.pauseMark, pause));
    await expectNoAxeViolations(page, 'the rating');
    await page.screenshot({ path: join(options.out, 'desktop-rating.png') });
    await page.keyboard.press('x');
    await page.getByRole('status').filter({ hasText: 'The game is over.' }).waitFor();
    assert.deepEqual(page.problems, [], 'no script error, no policy violation');
    await page.context().close();
  });

  test('keys that are not text stay the browser\'s: Ctrl+D, arrows, Esc',
    async () => {
      const page = await openPage(browser, kDesktop, site.url);
      await waitForMenu(page);
      await answerField(page).focus();
      for (const key of ['Control+d', 'ArrowUp', 'Escape', 'Control+v']) {
        await page.keyboard.press(key);
      }
      await settle(page);
      assert.equal(await answerField(page).inputValue(), '');
      await page.keyboard.type('p');
      await page.keyboard.press('Enter');
      await waitForPause(page);
      assert.ok(!(await page.getByRole('status').allTextContents())
        .some((said) => said.includes('The game is over.')), 'the game goes on');
      await page.context().close();
    });
});

// Brings a page to question 1 by taps, stopping at the last pause before it
// when `atPause`.
async function toQuestionOne(page, { atPause = false } = {}) {
  await waitForMenu(page);
  await settle(page);
  await button(page, 'P. play').tap();
  await waitForPause(page);
  await settle(page);
  if (atPause) return;
  await settle(page);
  await button(page, 'Continue').tap();
  await waitForQuestion(page, 1);
  await settle(page);
}

const tapAt = async (page, box, count, apart) => {
  for (let tap = 0; tap < count; ++tap) {
    if (tap > 0) await page.waitForTimeout(apart);
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  }
};

describe('no answer by accident', () => {
  const cases = [
    {
      name: 'Enter held on an answer (a key-down and 15 repeats)',
      byKeys: true,
      async act(page) {
        await answerButtons(page).nth(1).focus();
        // Playwright sends a key already down again as a repeat.
        for (let press = 0; press < 16; ++press) await page.keyboard.down('Enter');
        await page.keyboard.up('Enter');
      },
      answers: 1,
    },
    {
      name: 'Enter twice on an answer',
      byKeys: true,
      async act(page) {
        await answerButtons(page).nth(1).focus();
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
      },
      answers: 1,
    },
    {
      name: 'Enter held in the field',
      byKeys: true,
      async act(page) {
        await answerField(page).focus();
        await page.keyboard.type('b');
        for (let press = 0; press < 16; ++press) await page.keyboard.down('Enter');
        await page.keyboard.up('Enter');
      },
      answers: 1,
    },
    {
      name: 'a double tap on Continue',
      atPause: true,
      async act(page) {
        await tapAt(page, await button(page, 'Continue').boundingBox(), 2, 40);
      },
      answers: 0,
    },
    {
      name: 'two taps 120 ms apart on an answer',
      async act(page) {
        await tapAt(page, await answerButtons(page).first().boundingBox(), 2, 120);
      },
      answers: 1,
    },
  ];
  for (const { name, atPause, byKeys = false, act, answers } of cases) {
    test(`${name}: ${answers} answer${answers === 1 ? '' : 's'}`, async () => {
      const page = await openPage(browser, kPhone, site.url);
      await toQuestionOne(page, { atPause });
      await act(page);
      await settle(page);
      const text = await logText(page);
      assert.equal(answersIn(text), answers, text.slice(-600));
      await waitForQuestion(page, answers + 1);
      assert.ok(!text.includes(banner(answers + 2)));
      if (byKeys) {
        // The focus is nowhere a key still down could answer the next question.
        assert.equal(await answerButtons(page).evaluateAll((buttons) =>
          buttons.includes(document.activeElement)), false, 'the focus is on an answer');
      }
      await page.context().close();
    });
  }
});

describe('for a screen reader', () => {
  test('axe finds nothing; sentences whole; each turn once; the end announced',
    async () => {
      const page = await openPage(browser, kDesktop, site.url);
      await waitForMenu(page);
      await expectNoAxeViolations(page, 'the menu');
      await settle(page);
      await button(page, 'I. instructions').click();
      await waitForPause(page);
      await expectNoAxeViolations(page, 'a pause');
      // Each sentence of the instructions is one stretch of text in the tree,
      // however the game broke its lines.
      const tree = (await gameLog(page).ariaSnapshot()).split('\n')
        .map((line) => line.replace(/\s+/g, ' '));
      const sentences = kTexts.kInstructions.replace(/\s+/g, ' ').trim()
        .match(/[^.!]+[.!]+/g).map((sentence) => sentence.trim());
      for (const sentence of sentences) {
        assert.ok(tree.some((line) => line.includes(sentence)),
          `"${sentence}" is not whole in\n${tree.join('\n')}`);
      }
      await button(page, 'Continue').click();
      await settle(page);
      await button(page, 'Continue').click();
      const firstChoices = await waitForQuestion(page, 1);
      await expectNoAxeViolations(page, 'a question');
      for (const name of firstChoices) {
        assert.match(name, /^[a-d]\. \S/);
        assert.ok((await logText(page)).includes(`\n${name}\n`), `${name} is said`);
      }
      assert.equal(await gameLog(page).getAttribute('aria-live') ?? 'polite', 'polite');
      for (let turn = 1; turn <= kTurns; ++turn) {
        await waitForQuestion(page, turn);
        await settle(page);
        await answerButtons(page).first().click();
      }
      await waitForPause(page);
      await settle(page);
      await button(page, 'Continue').click();
      await page.getByRole('status').filter({ hasText: 'The game is over.' }).waitFor();
      const text = await logText(page);
      for (let turn = 1; turn <= kTurns; ++turn) {
        assert.equal(text.split(banner(turn)).length, 2, `turn ${turn} said once`);
      }
      await expectNoAxeViolations(page, 'the end');
      assert.deepEqual(page.problems, []);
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
      const context = await playwright().chromium.launchPersistentContext(profile,
        { executablePath: options.browser, env: browserEnvironment(), ...kDesktop });
      const page = context.pages()[0] ?? await context.newPage();
      await watchProblems(page);
      await page.goto(ownSite.url);
      await waitForMenu(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);

      await ownSite.close();
      await context.setOffline(true);
      await page.reload();
      await startGame(page, 'click');
      assert.deepEqual(page.problems, []);
      await context.close();
    });

  test('the worker keeps every file of the site', () => {
    const worker = readFileSync(join(options.site, 'sw.js'), 'utf8');
    const files = readdirSync(options.site).filter((name) => name !== 'sw.js');
    for (const name of files) assert.ok(worker.includes(`'${name}'`), `${name} is not kept`);
  });
});

describe('loading, and a clear word when it cannot play', () => {
  test('the loading word from the first paint, kept while the .wasm stalls',
    async () => {
      const stalled = await serveSite(options.site, { stall: (name) => name.endsWith('.wasm') });
      const page = await openPage(browser, kPhone);
      await page.goto(stalled.url, { waitUntil: 'commit' });
      const loading = page.getByRole('status').filter({ hasText: 'Loading the game…' });
      await loading.waitFor();
      await page.waitForTimeout(4000);
      assert.ok(await loading.isVisible(), 'the loading word stays');
      const box = await loading.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= kPhone.viewport.height, 'in view');
      assert.equal((await page.getByRole('alert').textContent()).trim(), '');
      await page.screenshot({ path: join(options.out, 'phone-stalled.png') });
      await page.context().close();
      await stalled.close();
    });

  const cases = [
    { name: 'the .wasm is blocked', block: '**/*.wasm', says: /could not start/ },
    { name: 'the game\'s module is blocked', block: '**/ponderoo.js', says: /could not start/ },
    { name: 'the page\'s script is blocked', block: '**/page.js',
      says: /could not load its page's script/ },
  ];
  for (const { name, block, says } of cases) {
    test(name, async () => {
      const context = await browser.newContext(kDesktop);
      await context.route(block, (route) => route.abort());
      const page = await context.newPage();
      await page.goto(site.url);
      const alert = page.getByRole('alert');
      await alert.filter({ hasText: says }).waitFor();
      await context.close();
    });
  }

  test('opened from a file, it says to serve it', async () => {
    const page = await openPage(browser, kDesktop,
      pathToFileURL(join(options.site, 'index.html')).href);
    const alert = page.getByRole('alert').filter({ hasText: kServeCommand });
    await alert.waitFor();
    assert.match(await alert.textContent(), /served|Serve the folder/);
    await page.context().close();
  });

  test('with scripts off, it says so', async () => {
    const page = await openPage(browser, { ...kDesktop, javaScriptEnabled: false }, site.url);
    const note = page.locator('noscript p, p.trouble');
    assert.match(await note.innerText(), /needs JavaScript/);
    assert.ok((await note.innerText()).includes(kServeCommand));
    await page.context().close();
  });
});

describe('a well-formed page', () => {
  for (const [device, contextOptions] of [['phone', kPhone], ['desktop', kDesktop]]) {
    test(`no layout shift as the game starts, on a ${device}`, async () => {
      const page = await openPage(browser, contextOptions, site.url);
      await waitForMenu(page);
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
    const page = await openPage(browser, kDesktop, site.url);
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name=description]')?.content,
      headings: document.querySelectorAll('h1').length,
      policy: document.querySelector('meta[http-equiv=Content-Security-Policy]')?.content,
    }));
    assert.ok(head.description.length > 50, head.description);
    assert.equal(head.headings, 1);
    assert.equal(head.policy.match(/script-src ([^;]*)/)[1], "'self' 'wasm-unsafe-eval'");
    assert.match(head.policy, /default-src 'self'/);
    await page.context().close();
  });

  test('the site is small, its scripts .js files, every licence linked', () => {
    const rows = readdirSync(options.site).map((name) => {
      const content = readFileSync(join(options.site, name));
      return { name, bytes: content.length, gzip: gzipSync(content, { level: 9 }).length };
    });
    const total = rows.reduce((sum, row) => sum + row.gzip, 0);
    for (const { name, bytes, gzip } of rows) console.log(`the site: ${name} ${bytes} ${gzip}`);
    console.log(`the site: ${rows.reduce((sum, row) => sum + row.bytes, 0)} bytes, `
      + `${total} with gzip -9`);
    assert.ok(total <= kMaxSiteGzipBytes, `${total} bytes with gzip -9`);
    assert.deepEqual(rows.filter(({ name }) => /\.m?js$/.test(name) && !name.endsWith('.js'))
      .map(({ name }) => name), []);
    const page = readFileSync(join(options.site, 'index.html'), 'utf8');
    const licences = rows.filter(({ name }) => /^LICENSE/.test(name));
    assert.ok(licences.some(({ name }) => name === 'LICENSE.txt'));
    for (const { name, bytes } of licences) {
      assert.ok(bytes > 0, name);
      assert.ok(page.includes(`href="${name}"`), `${name} is not linked`);
    }
  });
});
