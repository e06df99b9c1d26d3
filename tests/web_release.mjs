// Two releases of the site for the update tests: the built site, and a
// second made from it that differs in a way the tests can see.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cpSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { options } from './web_support.mjs';

export const kDay = 24 * 60 * 60 * 1000;
export const kGameModule = 'ponderoo.js';
export const kGameBinary = 'ponderoo.wasm';
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The game's binary with the module name of its imports changed from `from`
// to `to` (of the same length): a game module of the other release cannot
// link it, as when a release adds an import.
function renameImports(wasm, from, to) {
  const bytes = Buffer.from(wasm);
  const leb = (at) => {
    let value = 0;
    let shift = 0;
    for (;;) {
      const byte = bytes[at++];
      value |= (byte & 0x7f) << shift;
      shift += 7;
      if (byte < 0x80) return [value, at];
    }
  };
  let renamed = 0;
  for (let at = 8; at < bytes.length;) {
    const id = bytes[at];
    const [size, body] = leb(at + 1);
    if (id === 2) {
      let [count, next] = leb(body);
      for (; count > 0; --count) {
        const [moduleLength, moduleAt] = leb(next);
        if (bytes.toString('latin1', moduleAt, moduleAt + moduleLength) === from) {
          bytes.write(to, moduleAt, 'latin1');
          ++renamed;
        }
        const [fieldLength, fieldAt] = leb(moduleAt + moduleLength);
        next = fieldAt + fieldLength;
        const kind = bytes[next++];
        if (kind === 0) [, next] = leb(next);
        else if (kind === 1 || kind === 2) {
          if (kind === 1) ++next;
          const flags = bytes[next++];
          [, next] = leb(next);
          if (flags & 1) [, next] = leb(next);
        } else next += 2;
      }
    }
    at = body + size;
  }
  assert.ok(renamed > 0, `the game's binary imports nothing from "${from}"`);
  return bytes;
}

// Makes release 2 of the site in `folder`: the built site with each file of
// `changed` marked as release 2 (the page by a meta element, each script by
// an attribute it sets on the page, the game's binary by its imports), and
// the worker naming the new files' digests and a new cache. The files get
// the times `mtime(name)`.
export function makeRelease(folder, changed, mtime) {
  rmSync(folder, { recursive: true, force: true });
  cpSync(options.site, folder, { recursive: true });
  let worker = readFileSync(join(folder, 'sw.js'), 'utf8');
  for (const name of changed) {
    const path = join(folder, name);
    const old = readFileSync(path);
    let release;
    if (name.endsWith('.html')) {
      release = Buffer.from(old.toString().replace('<head>',
        '<head>\n<meta name="release" content="2">'));
    } else if (name === kGameBinary) {
      release = renameImports(old, 'a', 'b');
    } else if (name.endsWith('.js')) {
      let script = old.toString();
      if (name === kGameModule) {
        assert.ok(changed.includes(kGameBinary));
        assert.match(script, /\{"?a"?:wasmImports\}|\{"?a"?:asmLibraryArg\}/);
        script = script.replace(/\{"?a"?:(wasmImports|asmLibraryArg)\}/, '{"b":$1}');
      }
      release = Buffer.from(`${script}\n;document.documentElement.dataset`
        + `[${JSON.stringify(`release_${name}`)}] = '2';\n`);
    } else {
      release = Buffer.concat([old, Buffer.from('\n/* release 2 */\n')]);
    }
    writeFileSync(path, release);
    worker = worker.replaceAll(sha256(old), sha256(release));
  }
  const name = worker.match(/ponderoo-([0-9a-f]{8,})/);
  assert.ok(name, 'the worker names no cache');
  worker = worker.replace(name[0], `ponderoo-${sha256(worker).slice(0, name[1].length)}`);
  writeFileSync(join(folder, 'sw.js'), worker);
  for (const file of readdirSync(folder)) {
    const time = new Date(mtime(file));
    utimesSync(join(folder, file), time, time);
  }
}

// The release of each of `names` that the page shows: 1 or 2. A page may
// load itself anew when it finds a new release; then the new load is read.
export async function releasesShown(page, names) {
  for (let tries = 0; ; ++tries) {
    try {
      await page.waitForLoadState('load');
      return await page.evaluate((files) => Object.fromEntries(files.map((file) => [file,
        file.endsWith('.html')
          ? document.querySelector('meta[name=release]')?.content ?? '1'
          : file.endsWith('.js') ? document.documentElement.dataset[`release_${file}`] ?? '1'
            : null])), names);
    } catch (error) {
      if (tries === 3 || !/context was destroyed|navigat/i.test(error.message)) throw error;
      await page.waitForTimeout(500);
    }
  }
}

// A copy of the built site with its files' times set to `mtime(name)`.
export function firstRelease(folder, mtime) {
  makeRelease(folder, [], mtime);
  cpSync(join(options.site, 'sw.js'), join(folder, 'sw.js'));
  for (const file of readdirSync(folder)) {
    const time = new Date(mtime(file));
    utimesSync(join(folder, file), time, time);
  }
}

export const lastModified = (name, stats) => ({ 'Last-Modified': stats.mtime.toUTCString() });
export const kScripts = ['index.html', 'page.js', kGameModule, kGameBinary];

