// The fake native side itself: the page developers' tests rely on it answering like the program.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserEnv } from './browser';
import { configWith } from './configs';
import { fail } from './fakeNative';

let env: BrowserEnv;
beforeAll(async () => {
  env = await startBrowser();
});
afterAll(async () => {
  await env?.close();
});

describe('fake native side', () => {
  it('answers held commands in reverse order, reports unknown ones, and records the arguments', async () => {
    const { page, native, consoleLines } = await env.open({
      handlers: { get_configs: () => configWith(), get_x: (args) => args.n },
    });
    await native.waitForCalls('get_configs', 2);
    native.hold('get_x');
    await page.evaluate(() => {
      const w = window as unknown as Record<string, unknown> & { got: string[] };
      w.got = [];
      for (const [n, ok, fail] of [
        [1, 11, 12],
        [2, 21, 22],
        [3, 31, 32],
      ]) {
        w[`_${ok}`] = (v: unknown) => w.got.push(`ok ${v}`);
        w[`_${fail}`] = (v: unknown) => w.got.push(`error ${v}`);
        const cmd = n === 3 ? 'get_nothing' : 'get_x';
        window.__quorvane_post?.({ cmd, callback: ok, error: fail, n });
      }
    });
    await native.waitForHeld('get_x', 2);
    await native.release('get_x', 'reverse');
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { got: string[] }).got))
      .toEqual(['error command get_nothing not found', 'ok 2', 'ok 1']);
    expect(native.callsOf('get_x').map((c) => c.args)).toEqual([{ n: 1 }, { n: 2 }]);
    // A reply whose function is gone warns with the program's text.
    native.set('get_x', () => 'late');
    await page.evaluate(() => window.__quorvane_post?.({ cmd: 'get_x', callback: 99, error: 98 }));
    await expect
      .poll(() => consoleLines)
      .toContain('warning: Callback _99 not found: the page was reloaded');
  });

  it('answers a batch as the program does, recording each of its commands', async () => {
    const { page, native } = await env.open({
      handlers: { get_configs: () => configWith(), get_x: (args) => args.n, get_bad: fail('no') },
    });
    await native.waitForCalls('get_configs', 1);
    const answers = await page.evaluate(async () => {
      const ask = (commands: unknown) =>
        new Promise((resolve) => {
          const w = window as unknown as Record<string, unknown>;
          const id = Math.floor(Math.random() * 1e9);
          w[`_${id}`] = (v: unknown) => resolve({ ok: v });
          w[`_${id + 1}`] = (v: unknown) => resolve({ error: v });
          window.__quorvane_post?.({ cmd: 'batch', callback: id, error: id + 1, commands });
        });
      return [
        await ask([{ cmd: 'get_x', n: 4 }, { cmd: 'get_bad' }, { cmd: 'get_nothing' }]),
        await ask([{ cmd: 'set_x' }]),
      ];
    });
    expect(answers).toEqual([
      { ok: [{ ok: 4 }, { error: 'no' }, { error: 'command get_nothing not found' }] },
      {
        error:
          'invalid args `commands` for command `batch`: command set_x cannot be batched: only get_ commands can',
      },
    ]);
    expect(native.callsOf('get_x').map((c) => c.args)).toEqual([{ n: 4 }]);
  });
});
