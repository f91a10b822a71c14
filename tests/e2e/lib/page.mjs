// What the end-to-end tests share when they work the page: the search box, where pictures go,
// and the waits of the harness (until, eventually, endedWithin, pause, SETTLED, VIEW_READY), so
// that a test imports its helpers from one place.
import { join } from 'node:path';
import { repoRoot } from '../../../harness/app.mjs';

export { endedWithin, eventually, pause, SETTLED, until, VIEW_READY } from '../../../harness/wait.mjs';

// Where the tests save their screenshots for a person to look at.
export const screenshots = process.env.QV_SCREENSHOT_DIR ?? join(repoRoot, 'build/e2e-screenshots');

// Opens the processes page's search box afresh (closing it first clears what an earlier test
// typed) and types `text`; an empty text leaves it closed.
export async function search(app, text) {
  if (await app.execute(`return document.querySelector('[data-role="search-box"]') !== null`)) {
    await app.click(await app.findElement('[data-role="search-toggle"]'));
  }
  if (text === '') return;
  await app.click(await app.findElement('[data-role="search-toggle"]'));
  await app.sendKeys(await app.findElement('[data-role="search-box"]'), text);
}
