// Audits the page with Lighthouse, as a phone and as a desktop, served
// compressed as a web server would serve it, and prints the scores. The
// options are web_support.mjs's; the engine is Chromium.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { options, serveSite } from './web_support.mjs';

const kCategories = ['performance', 'accessibility', 'best-practices', 'seo'];
// The phone's main thread, at Lighthouse's four times slower CPU, may block
// for less than this in all.
const kMostBlockingMs = 50;

const lighthouse = join(options.npm, 'node_modules', 'lighthouse', 'cli', 'index.js');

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
  test(`Lighthouse, ${device}: 100 in every category`, async () => {
    const report = join(options.out, `lighthouse-${device}.json`);
    await promisify(execFile)(process.execPath, [lighthouse, site.url,
      ...preset, '--quiet', '--output=json', `--output-path=${report}`,
      `--chrome-flags=${chromeFlags}`, `--only-categories=${kCategories.join(',')}`],
    { env: { ...process.env, CHROME_PATH: options.browser } });
    const { categories, audits } = JSON.parse(readFileSync(report, 'utf8'));
    const scores = Object.fromEntries(kCategories.map(
      (name) => [name, Math.round(categories[name].score * 100)]));
    const blocking = audits['total-blocking-time'].numericValue;
    console.log(`lighthouse ${device}: ${Object.entries(scores)
      .map(([name, score]) => `${name} ${score}`).join(', ')}; `
      + `total blocking time ${Math.round(blocking)} ms`);
    const failing = Object.values(audits)
      .filter((audit) => audit.score !== null && audit.score < 1)
      .map((audit) => audit.id);
    for (const name of kCategories) {
      assert.equal(scores[name], 100, `${name}; audits short of full marks: ${failing}`);
    }
    if (device === 'phone') assert.ok(blocking < kMostBlockingMs, `${blocking} ms blocking`);
  });
}
