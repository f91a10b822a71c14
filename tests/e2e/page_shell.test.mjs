// The page shell in the real window: labels from a fresh settings file, and a keyboard shortcut.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { start } from '../../harness/app.mjs';
import { screenshots, SETTLED } from './lib/page.mjs';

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
  // The picture once the new page has finished drawing itself in.
  await app.waitFor(SETTLED);
  mkdirSync(screenshots, { recursive: true });
  await app.screenshot(join(screenshots, 'shell-performance.png'));
});
