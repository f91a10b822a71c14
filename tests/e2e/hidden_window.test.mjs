// A window that nobody can see asks the native side nothing: unmapped (as on another workspace,
// which an X server without a window manager also reports as minimised), its page stops every
// poll and its graphs stop; mapped again, it asks at once, and the performance page first fills
// the graphs' gap from the recorded history.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { start } from '../../harness/app.mjs';
import { pause, until } from './lib/page.mjs';

// Counts the page's messages by command, in order, behind the host message function (the page
// looks it up at every call).
const COUNT_POSTS = `
  if (!window.__qvPosted) {
    const post = window.__quorvane_post;
    window.__qvPosted = [];
    window.__quorvane_post = (message) => { window.__qvPosted.push(message.cmd); return post(message); };
  }`;
const POSTED = 'return window.__qvPosted.slice()';
const HIDDEN = 'return window.__quorvane_window_hidden';

describe('a hidden window', () => {
  let app;
  let xdotool;
  before(async () => {
    app = await start();
    const env = { ...process.env, DISPLAY: app.display };
    const id = await until('the window', () => {
      try {
        return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^quorvane$'], { env }).toString().trim().split('\n')[0];
      } catch {
        return '';
      }
    });
    xdotool = (command) => execFileSync('xdotool', [command, id], { env });
    await app.click(await app.findElement('nav [data-page="Performance"]'));
    await app.execute(COUNT_POSTS);
  });
  after(() => app?.close());

  test('polls nothing and draws nothing while unmapped, and picks up at once when mapped', { todo: 'under WebDriver the window does call the page on load, unmap and map, but the page never sees window.__quorvane_window_hidden set (it reads null throughout), while replies to its own messages, sent the same way, arrive; bench/overhead shows the hidden window stop outside WebDriver' }, async () => {
    const graphLabels = 'return document.querySelector("[data-view=CPU] [data-graph]")?.dataset.labels ?? ""';
    await until('the page to poll', async () => (await app.execute(POSTED)).includes('batch'));
    // A mapped window is shown: the page holds false, or nothing yet, which it reads the same.
    assert.notEqual(await app.execute(HIDDEN), true, app.output());

    xdotool('windowunmap');
    let told;
    await until(() => `the page to learn its window is hidden (it holds ${told}; ${app.output()})`,
      async () => (told = await app.execute(HIDDEN)) === true);
    // Calls already on their way may still be posted as it stops; then nothing for a while.
    await pause(1500);
    const before = (await app.execute(POSTED)).length;
    const labels = await app.execute(graphLabels);
    await pause(4000);
    assert.deepEqual((await app.execute(POSTED)).slice(before), [], 'posted while hidden');
    assert.equal(await app.execute(graphLabels), labels, 'the graph moved while hidden');

    xdotool('windowmap');
    await until('the page to learn its window is shown', async () => (await app.execute(HIDDEN)) === false);
    const resumed = await until('the polls to start again', async () => {
      const posted = (await app.execute(POSTED)).slice(before);
      return posted.includes('batch') && posted;
    }, { timeoutMs: 15000 });
    // The history first (the gap of the graphs), then the polls.
    assert.deepEqual(resumed.slice(0, 2), ['get_history_span', 'get_history']);
    await until('the graph to move again', async () => (await app.execute(graphLabels)) !== labels, { timeoutMs: 5000 });
  });
});
