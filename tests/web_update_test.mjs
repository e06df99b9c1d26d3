// New versions of the site reaching returning players, in Chromium: a second
// release of the site is made here from the built one, differing in a way
// the test can see, and served in place of the first by servers that let the
// browser cache, as common hosts do. The options are web_support.mjs's.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  firstRelease, kDay, kScripts, lastModified, makeRelease, releasesShown,
} from './web_release.mjs';
import {
  kDesktop, launchChromium, openPage, options, serveSite, settle, waitForMenu,
} from './web_support.mjs';

let browser;
// The servers still open when a case fails, for the end to close.
const servers = [];
before(async () => { browser = await launchChromium(); });
after(async () => {
  await browser?.close();
  await Promise.all(servers.map((server) => server.close()));
});

// Loads the page anew and waits until it plays or says it cannot.
async function visit(page) {
  await page.reload();
  await page.waitForTimeout(1000);
  await Promise.race([waitForMenu(page),
    page.getByRole('alert').filter({ hasText: /\S/ }).waitFor()]);
  await settle(page);
  return {
    releases: await releasesShown(page, kScripts),
    trouble: (await page.getByRole('alert').textContent()).trim(),
  };
}

describe('a returning player gets the new release, whole', () => {
  const now = Date.now();
  const cases = [
    {
      name: 'a server that lets the browser keep files 10 minutes (max-age=600)',
      headers: () => ({ 'Cache-Control': 'max-age=600' }),
      changed: [...kScripts, 'page.css'],
      first: () => now,
      second: () => now,
    },
    {
      name: 'a server that sends only Last-Modified, the files a week old',
      headers: lastModified,
      changed: [...kScripts, 'page.css'],
      first: () => now - 8 * kDay,
      second: () => now - 7 * kDay,
    },
    {
      name: 'a release that changed some files, the others left old',
      headers: lastModified,
      changed: kScripts,
      first: () => now - 8 * kDay,
      second: (name) => (kScripts.includes(name) || name === 'sw.js' ? now : now - 8 * kDay),
    },
  ];
  for (const [index, { name, headers, changed, first, second }] of cases.entries()) {
    test(name, async () => {
      const one = join(options.out, `case-${index}-release-1`);
      const two = join(options.out, `case-${index}-release-2`);
      firstRelease(one, first);
      makeRelease(two, changed, second);
      const site = await serveSite(one, { headers });
      servers.push(site);
      const page = await openPage(browser, kDesktop, site.url);
      await waitForMenu(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const seen = [await visit(page)];
      site.root = two;
      for (let reload = 0; reload < 3; ++reload) seen.push(await visit(page));
      const tab = await page.context().newPage();
      await tab.goto(site.url);
      await waitForMenu(tab);
      seen.push({ releases: await releasesShown(tab, kScripts),
        trouble: (await tab.getByRole('alert').textContent()).trim() });
      console.log(`${name}:\n${seen.map(({ releases, trouble }) =>
        `  ${JSON.stringify(releases)} ${trouble}`).join('\n')}`);
      for (const { releases, trouble } of seen) {
        assert.equal(trouble, '', 'the game starts');
        assert.equal(new Set(Object.values(releases).filter(Boolean)).size, 1,
          `one release whole: ${JSON.stringify(releases)}`);
      }
      assert.equal(seen[0].releases['page.js'], '1');
      for (const { releases } of seen.slice(-2)) {
        assert.equal(releases['page.js'], '2', 'the new release, after reloads and in a new tab');
      }
      await page.context().close();
    });
  }
});

