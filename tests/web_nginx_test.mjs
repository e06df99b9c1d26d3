// The site as it ships, served by Debian's stock nginx with its own
// /etc/nginx/mime.types, run here on a free port (no service), and played in
// Chromium. The options are web_support.mjs's.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  freePort, kPhone, launchChromium, openPage, options, skip, startGame,
} from './web_support.mjs';

const kMimeTypes = '/etc/nginx/mime.types';
const nginx = ['/usr/sbin/nginx', '/usr/bin/nginx'].find((path) => existsSync(path));
if (!nginx || !existsSync(kMimeTypes)) skip('no nginx with its stock mime.types');

let server;
let url;
let browser;
before(async () => {
  const port = await freePort();
  const prefix = join(options.out, 'nginx');
  mkdirSync(join(prefix, 'temp'), { recursive: true });
  const config = join(prefix, 'nginx.conf');
  writeFileSync(config, `daemon off;
master_process off;
pid ${prefix}/nginx.pid;
error_log ${prefix}/error.log;
events {}
http {
  include ${kMimeTypes};
  default_type application/octet-stream;
  access_log off;
  client_body_temp_path ${prefix}/temp/body;
  proxy_temp_path ${prefix}/temp/proxy;
  fastcgi_temp_path ${prefix}/temp/fastcgi;
  uwsgi_temp_path ${prefix}/temp/uwsgi;
  scgi_temp_path ${prefix}/temp/scgi;
  server {
    listen 127.0.0.1:${port};
    root ${options.site};
  }
}
`);
  server = spawn(nginx, ['-p', prefix, '-e', join(prefix, 'error.log'), '-c', config],
    { stdio: 'inherit' });
  url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; ; ++tries) {
    if (await fetch(url).then((response) => response.ok, () => false)) break;
    assert.ok(tries < 100, 'nginx does not answer');
    await new Promise((done) => { setTimeout(done, 50); });
  }
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  server?.kill();
});

test('stock nginx serves every file with a type that the browser takes, and the game plays',
  async () => {
    const types = {};
    for (const name of readdirSync(options.site)) {
      types[name] = (await fetch(`${url}${name}`)).headers.get('content-type');
    }
    console.log(`nginx: ${JSON.stringify(types)}`);
    for (const [name, type] of Object.entries(types)) {
      if (name.endsWith('.js')) assert.match(type, /javascript/, name);
      if (name.endsWith('.wasm')) assert.equal(type, 'application/wasm');
    }
    const page = await openPage(browser, kPhone, url);
    await startGame(page);
    assert.equal((await page.getByRole('alert').textContent()).trim(), '');
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
