// Browser-test plumbing: a tiny static server for the built page (dist/) and Debian's Chromium
// driven through playwright-core.
//
//   const env = await startBrowser();            // in beforeAll
//   const { page, native, consoleLines } = await env.open({ handlers: {...} });  // in a test;
//                                                 // the page is closed when the test ends
//   ... test ...
//   await env.close();                            // in afterAll
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { onTestFinished } from 'vitest';
import { installFakeNative, type FakeNative, type FakeNativeOptions } from './fakeNative';

export const DIST = resolve(import.meta.dirname, '..', 'dist');
const CHROMIUM = process.env.QUORVANE_CHROMIUM ?? '/usr/bin/chromium';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

async function serveDist(): Promise<{ server: Server; origin: string }> {
  if (!existsSync(join(DIST, 'index.html'))) {
    throw new Error(`${DIST}/index.html is missing: run "npm run build" first`);
  }
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const file = normalize(join(DIST, path === '/' ? 'index.html' : path));
    if (!file.startsWith(DIST)) {
      res.writeHead(403).end();
      return;
    }
    readFile(file).then(
      (body) =>
        res
          .writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' })
          .end(body),
      () => res.writeHead(404).end(),
    );
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const address = server.address();
  if (address === null || typeof address === 'string') throw new Error('no server address');
  return { server, origin: `http://127.0.0.1:${address.port}` };
}

export interface OpenedPage {
  page: Page;
  native: FakeNative;
  /** Every console line of the page so far, as "type: text". */
  consoleLines: string[];
  /** Every request the page made to an address other than the page's own server. */
  foreignRequests: string[];
}

export interface OpenOptions extends FakeNativeOptions {
  /** A script run in the page before any of its own, after the fake native side is installed. */
  initScript?: string;
}

export interface BrowserEnv {
  origin: string;
  /** A fresh context and page with the fake native side installed, at the built page. */
  open(options?: OpenOptions, viewport?: { width: number; height: number }): Promise<OpenedPage>;
  close(): Promise<void>;
}

export async function startBrowser(): Promise<BrowserEnv> {
  const { server, origin } = await serveDist();
  // Playwright gives the browser a fresh, throw-away profile directory of its own.
  const browser: Browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const contexts: BrowserContext[] = [];
  return {
    origin,
    async open(options = {}, viewport = { width: 800, height: 600 }) {
      const context = await browser.newContext({ viewport });
      contexts.push(context);
      // A page lives as long as its test: one left open would go on polling (every 200 ms in
      // some tests) and slow every later test of the file on a busy machine.
      onTestFinished(() => context.close().catch(() => undefined));
      const page = await context.newPage();
      const consoleLines: string[] = [];
      const foreignRequests: string[] = [];
      page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('request', (r) => {
        if (!r.url().startsWith(origin + '/')) foreignRequests.push(r.url());
      });
      const native = await installFakeNative(page, options);
      if (options.initScript) await page.addInitScript(options.initScript);
      await page.goto(origin + '/index.html');
      return { page, native, consoleLines, foreignRequests };
    },
    async close() {
      for (const c of contexts) await c.close().catch(() => undefined);
      await browser.close();
      await new Promise((r) => server.close(r));
    },
  };
}
