// The page's layout in Chromium, with the monospace font of --font: on the
// smallest phone, turned sideways, with the browser's text at 200 % and on a
// wide screen. The options are web_support.mjs's.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  answerButtons, button, gameLog, kDesktop, kPhone, kTexts, kTurns,
  launchChromium, logText, openPage, options, serveSite, settle, startGame,
  waitForMenu, waitForPause, waitForQuestion,
} from './web_support.mjs';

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

const phoneAt = (width, height) => ({ ...kPhone, viewport: { width, height } });
const fontTag = options.font.split(' ')[0].toLowerCase() || 'default';

// Where the text at `offset` of the log's text is, against the part of the
// log in view: 'in view', 'one drag away' (scrolled off by less than the
// log's height in view) or 'out of reach'.
function placeOf(log, offset) {
  const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
  let seen = 0;
  let node = walker.nextNode();
  while (node && seen + node.length <= offset) {
    seen += node.length;
    node = walker.nextNode();
  }
  const range = document.createRange();
  range.setStart(node, offset - seen);
  range.setEnd(node, Math.min(node.length, offset - seen + 1));
  const rect = range.getBoundingClientRect();
  const box = log.getBoundingClientRect();
  const top = Math.max(0, box.top);
  const bottom = Math.min(innerHeight, box.bottom);
  if (rect.top >= top - 1 && rect.bottom <= bottom + 1) return 'in view';
  if (rect.bottom < top && top - rect.top <= bottom - top) return 'one drag away';
  return 'out of reach';
}

function inView(box, viewport) {
  return box !== null && box.x >= 0 && box.y >= 0
    && box.x + box.width <= viewport.width + 1 && box.y + box.height <= viewport.height + 1;
}

// Plays a whole game by taps; `atQuestion(turn)` runs as each question's
// buttons appear.
async function playByTaps(page, atQuestion) {
  await startGame(page);
  for (let turn = 1; turn <= kTurns; ++turn) {
    const choices = await waitForQuestion(page, turn);
    await atQuestion(turn, choices);
    await settle(page);
    await answerButtons(page).nth(turn % 4).tap();
  }
  await waitForPause(page);
}

describe('small and turned screens', () => {
  test('320 x 568: the last answer\'s verdict in view or one drag away on every turn',
    async () => {
      const page = await openPage(browser, phoneAt(320, 568), site.url);
      const places = [];
      await playByTaps(page, async (turn) => {
        if (turn === 1) {
          await page.screenshot({ path: join(options.out, `phone-320x568-${fontTag}.png`) });
          return;
        }
        const text = await logText(page);
        const verdict = Math.max(text.lastIndexOf(kTexts.kCorrect), text.lastIndexOf(kTexts.kWrong));
        places.push(await gameLog(page).evaluate(placeOf, verdict));
        if (turn === 2) {
          await page.screenshot({ path: join(options.out, `phone-320x568-verdict-${fontTag}.png`) });
        }
      });
      console.log(`320 x 568: ${places.filter((p) => p === 'in view').length} in view, `
        + `${places.filter((p) => p === 'one drag away').length} one drag away, of ${places.length}`);
      assert.deepEqual(places.filter((place) => place === 'out of reach'), []);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
        'no sideways scrolling');
      await page.context().close();
    });

  for (const viewport of [{ width: 740, height: 360 }, { width: 844, height: 390 }]) {
    const size = `${viewport.width} x ${viewport.height}`;
    test(`${size}: the question and its four buttons in view on every turn`, async () => {
      const page = await openPage(browser, phoneAt(viewport.width, viewport.height), site.url);
      const misses = [];
      await playByTaps(page, async (turn, choices) => {
        for (const choice of await answerButtons(page).all()) {
          if (!inView(await choice.boundingBox(), viewport)) misses.push(`${turn}: a button`);
        }
        // The question: the line before the first choice.
        const text = await logText(page);
        const question = text.lastIndexOf('\n', text.lastIndexOf(`\n${choices[0]}`) - 1) + 1;
        const place = await gameLog(page).evaluate(placeOf, question);
        if (place !== 'in view') misses.push(`${turn}: the question, ${place}`);
        if (turn === 1) {
          await page.screenshot({ path: join(options.out,
            `landscape-${viewport.width}x${viewport.height}-${fontTag}.png`) });
        }
      });
      assert.deepEqual(misses, []);
      await page.context().close();
    });
  }
});

describe('the text\'s size', () => {
  test('the browser\'s text at 200 %: the game\'s text and the buttons grow', async () => {
    const measure = async (page) => {
      await waitForMenu(page);
      return {
        log: await gameLog(page).evaluate((log) => parseFloat(getComputedStyle(log).fontSize)),
        button: await button(page, 'P. play')
          .evaluate((b) => parseFloat(getComputedStyle(b).fontSize)),
        sideways: await page.evaluate(() => document.documentElement.scrollWidth > innerWidth),
      };
    };
    const page = await openPage(browser, kPhone, site.url);
    const normal = await measure(page);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Page.setFontSizes', { fontSizes: { standard: 32, fixed: 26 } });
    await page.reload();
    const large = await measure(page);
    for (const part of ['log', 'button']) {
      assert.ok(large[part] >= 1.9 * normal[part], `${part}: ${normal[part]} px, then ${large[part]} px`);
    }
    assert.equal(large.sideways, false, 'no sideways scrolling');
    await page.screenshot({ path: join(options.out, `phone-text-200-${fontTag}.png`) });
    await page.context().close();
  });

  test('a wide screen: at most 80 columns, the text whole', async () => {
    const page = await openPage(browser, kDesktop, site.url);
    await waitForMenu(page);
    const { columns } = await gameLog(page).evaluate((log) => {
      const probe = document.createElement('span');
      probe.textContent = '0'.repeat(80);
      log.append(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      const style = getComputedStyle(log);
      const inner = log.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return { columns: (80 * inner) / width };
    });
    assert.ok(columns <= 81 && columns >= 60, `${columns.toFixed(1)} columns`);
    assert.equal(await gameLog(page).evaluate((log) => getComputedStyle(log).whiteSpace), 'pre-wrap');
    assert.equal(await gameLog(page).evaluate((log) => getComputedStyle(log).tabSize), '8');
    await page.screenshot({ path: join(options.out, `desktop-${fontTag}.png`) });
    await page.context().close();
  });
});
