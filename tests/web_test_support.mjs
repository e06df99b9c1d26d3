// What the page's tests share: their options, the Chromium they drive, and
// the page's folder served on this machine, as a web server would serve it.

import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

// The tests' status when they cannot run here, which CTest takes as skipped.
const kSkipped = 77;

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkipped);
}

// The command line, --site DIR --npm DIR --out DIR [--chromium PATH], as
// { site, npm, out, chromium }: --npm is the folder that `npm ci` filled
// from web/package-lock.json, and Chromium is looked for on PATH when no
// path is given. Exits as skipped when there is no Chromium, or when this
// Node.js is older than Playwright's least.
export function testOptions() {
  const { values } = parseArgs({
    options: {
      site: { type: 'string' },
      npm: { type: 'string' },
      out: { type: 'string' },
      chromium: { type: 'string', default: '' },
    },
  });
  if (Number(process.versions.node.split('.')[0]) < 20) {
    skip(`Node.js ${process.versions.node} is older than Playwright's 20`);
  }
  let chromium = values.chromium;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    if (chromium !== '') break;
    try {
      chromium = execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  if (chromium === '') skip('no Chromium found');
  mkdirSync(values.out, { recursive: true });
  return { ...values, npm: resolve(values.npm), chromium };
}

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the folder `root`, each file with its type, compressed with gzip
// for a browser that takes it. Resolves to { url, close() } once the server
// listens on a free port.
export function serveSite(root) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const name = normalize(path.endsWith('/') ? `${path}index.html` : path);
    let body;
    try {
      body = await readFile(join(root, name));
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    const headers = {
      'Content-Type': kTypes[extname(name)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
    };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = gzipSync(body, { level: 9 });
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}
