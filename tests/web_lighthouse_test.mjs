// Audits the page (build/web/site) with Lighthouse, as a phone and as a
// desktop, served compressed as a web server would serve it.
//
//   node tests/web_lighthouse_test.mjs --site DIR --npm DIR --out DIR [--chromium PATH]
//
// The options are web_test_support.mjs's testOptions().

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { serveSite, testOptions } from './web_test_support.mjs';

const kLeast = {
  performance: 95, accessibility: 100, 'best-practices': 100, seo: 100,
};

const options = testOptions();
const chromiumPath = options.chromium;
const lighthouse = join(options.npm, 'node_modules', 'lighthouse',
  'cli', 'index.js');

let site;
before(async () => { site = await serveSite(options.site); });
after(async () => { await site?.close(); });

// Chromium's sandbox cannot start as root; anyone else keeps it.
const chromeFlags = ['--headless=new']
  .concat(process.getuid?.() === 0 ? ['--no-sandbox'] : []).join(' ');

for (const { device, preset } of [
  { device: 'phone', preset: [] },
  { device: 'desktop', preset: ['--preset=desktop'] },
]) {
  test(`Lighthouse, ${device}`, async () => {
    const report = join(options.out, `lighthouse-${device}.json`);
    await promisify(execFile)(process.execPath, [lighthouse, site.url,
      ...preset, '--quiet', '--output=json', `--output-path=${report}`,
      `--chrome-flags=${chromeFlags}`,
      `--only-categories=${Object.keys(kLeast).join(',')}`],
    { env: { ...process.env, CHROME_PATH: chromiumPath } });
    const { categories, audits } = JSON.parse(readFileSync(report, 'utf8'));
    const scores = Object.fromEntries(Object.keys(kLeast).map(
      (name) => [name, Math.round(categories[name].score * 100)]));
    console.log(`lighthouse ${device}: ${Object.entries(scores)
      .map(([name, score]) => `${name} ${score}`).join(', ')}`);
    const failing = Object.values(audits)
      .filter((audit) => audit.score !== null && audit.score < 1
        && audit.scoreDisplayMode === 'binary')
      .map((audit) => audit.id);
    for (const [name, least] of Object.entries(kLeast)) {
      assert.ok(scores[name] >= least,
        `${name} ${scores[name]} < ${least}; failing audits: ${failing}`);
    }
  });
}
