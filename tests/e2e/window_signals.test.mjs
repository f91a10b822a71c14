// The real window ended by a signal, as a logout (SIGTERM) or Ctrl+C in its terminal (SIGINT)
// ends it: it ends as a close does, and the history samples it held are written first.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { appBinary, isRunning, start } from '../../harness/app.mjs';
import { until } from './lib/page.mjs';

const callTool = join(dirname(appBinary), '../../quorvane-call');

// The window's own answer to get_history_span, through the host message function: it counts
// the samples the window's recorder holds and has not written yet.
const WINDOW_SPAN = `
  const done = arguments[0];
  window._7100 = (value) => done(value);
  window._7101 = (value) => done({ error: value });
  window.__quorvane_post({ cmd: 'get_history_span', callback: 7100, error: 7101 });`;

for (const signal of ['SIGTERM', 'SIGINT']) {
  test(`${signal} writes the samples the window holds, then ends it as a close does`, async () => {
    const app = await start();
    try {
      const pid = app.pid();
      const env = { ...process.env, XDG_STATE_HOME: join(app.scratch, 'state') };
      // What another process reads: the file alone.
      const written = () => JSON.parse(spawnSync(callTool, ['get_history_span'], { env, encoding: 'utf8', timeout: 20000 }).stdout).newest;
      const held = await until('a sample held and not yet written', async () => {
        const { newest } = await app.executeAsync(WINDOW_SPAN);
        const stored = written();
        return newest !== null && (stored === null || newest > stored) ? newest : null;
      });
      process.kill(pid, signal);
      await until(`the program to end on ${signal}`, () => !isRunning(pid), { timeoutMs: 20000 });
      assert.ok(written() >= held, `written up to ${written()}, held ${held}\n${app.output()}`);
      assert.doesNotMatch(app.output(), /cannot write the history/);
    } finally {
      await app.close();
    }
  });
}
