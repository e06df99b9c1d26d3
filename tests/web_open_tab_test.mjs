// A tab open across a release of the site, in Chromium: it finishes its
// game on the release it loaded, and plays the next on the new one, while
// another tab gets the new release whole. The options are web_support.mjs's.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { firstRelease, kScripts, makeRelease, releasesShown } from './web_release.mjs';
import {
  answerButtons, answersIn, button, kDesktop, kTurns, launchChromium, logText,
  openPage, options, serveSite, settle, startGame, waitForMenu, waitForPause,
  waitForQuestion,
} from './web_support.mjs';

let browser;
// The servers still open when a case fails, for the end to close.
const servers = [];
before(async () => { browser = await launchChromium(); });
after(async () => {
  await browser?.close();
  await Promise.all(servers.map((server) => server.close()));
});

describe('a tab open across a release', () => {
  test('finishes its game on its release, and plays the next on the new', async () => {
    const one = join(options.out, 'open-tab-release-1');
    const two = join(options.out, 'open-tab-release-2');
    firstRelease(one, Date.now);
    makeRelease(two, kScripts, Date.now);
    const site = await serveSite(one);
    servers.push(site);
    const page = await openPage(browser, kDesktop, site.url);
    await waitForMenu(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await startGame(page, 'click');
    const answer = async (turn) => {
      await waitForQuestion(page, turn);
      await settle(page);
      await answerButtons(page).first().click();
    };
    for (let turn = 1; turn <= 5; ++turn) await answer(turn);

    site.root = two;
    const other = await page.context().newPage();
    await other.goto(site.url);
    // Another visit finds the new release once the browser has it whole,
    // and each of its loads is one release whole.
    for (let reload = 0; reload < 10; ++reload) {
      await waitForMenu(other);
      const releases = await releasesShown(other, kScripts);
      assert.equal(new Set(Object.values(releases).filter(Boolean)).size, 1,
        `one release whole in another tab: ${JSON.stringify(releases)}`);
      if (releases['page.js'] === '2') break;
      await other.waitForTimeout(1000);
      // The page may be loading itself anew already, for the new release.
      await other.reload().catch((error) => {
        if (!/ERR_ABORTED|detached/.test(error.message)) throw error;
      });
    }
    assert.equal((await releasesShown(other, kScripts))['page.js'], '2');
    await other.close();

    for (let turn = 6; turn <= kTurns; ++turn) await answer(turn);
    await waitForPause(page);
    await settle(page);
    await button(page, 'Continue').click();
    await page.getByRole('status').filter({ hasText: 'The game is over.' }).waitFor();
    assert.equal(answersIn(await logText(page)), kTurns, 'the whole game');
    assert.equal((await page.getByRole('alert').textContent()).trim(), '');
    assert.equal((await releasesShown(page, kScripts))['page.js'], '1');

    await settle(page);
    await button(page, 'Play again').click();
    await page.waitForTimeout(1000);
    await Promise.race([waitForMenu(page),
      page.getByRole('alert').filter({ hasText: /\S/ }).waitFor()]);
    assert.equal((await page.getByRole('alert').textContent()).trim(), '',
      `the next game: ${page.problems.join('\n')}`);
    assert.deepEqual(Object.values(await releasesShown(page, kScripts)).filter(Boolean),
      ['2', '2', '2'], 'the next game is the new release');
    await startGame(page, 'click');
    assert.equal((await page.getByRole('alert').textContent()).trim(), '');
    await page.context().close();
  });
});
