// The page shell in the real window: labels from a fresh settings file, and a keyboard shortcut.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { repoRoot, start } from './lib/app.mjs';

const screenshots = process.env.QV_SCREENSHOT_DIR ?? join(repoRoot, 'build/e2e-screenshots');
const ALT = '\uE00A';

let app;
before(async () => {
  app = await start();
});
after(() => app?.close());

const navLabels = () =>
  app.execute(`return [...document.querySelectorAll('nav li button')].map((b) => b.textContent.trim())`);
const shownPage = () => app.execute(`return document.querySelector('main')?.dataset.currentPage ?? null`);

test('the navigation bar shows the English labels on a fresh settings file', async () => {
  await app.waitFor(`return document.querySelectorAll('nav li button').length === 4`);
  assert.deepEqual(await navLabels(), ['Processes', 'Performance', 'Sensors', 'Disks']);
  assert.equal(await shownPage(), 'Proc');
});

test('Alt+2 switches to the performance page', async () => {
  await app.session.call('POST', '/actions', {
    actions: [
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          { type: 'keyDown', value: ALT },
          { type: 'keyDown', value: '2' },
          { type: 'keyUp', value: '2' },
          { type: 'keyUp', value: ALT },
        ],
      },
    ],
  });
  await app.waitFor(`return document.querySelector('main')?.dataset.currentPage === 'Performance'`);
  const current = await app.execute(`return document.querySelector('nav [aria-current="page"]')?.dataset.page`);
  assert.equal(current, 'Performance');
  // Let the view paint the new page before the picture is taken.
  await new Promise((r) => setTimeout(r, 1000));
  mkdirSync(screenshots, { recursive: true });
  await app.screenshot(join(screenshots, 'shell-performance.png'));
});
