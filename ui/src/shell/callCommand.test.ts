import { afterEach, describe, expect, it, vi } from 'vitest';
import { callCommand } from './callCommand';

type Message = { cmd: string; callback: number; error: number } & Record<string, unknown>;
const posted: Message[] = [];
const g = window as unknown as Record<string, unknown>;
const reply = (id: number, value: unknown) => (g[`_${id}`] as (v: unknown) => void)(value);
const replyNames = () => Object.getOwnPropertyNames(window).filter((n) => /^_\d+$/.test(n));

window.__quorvane_post = (m) => void posted.push(m as Message);
afterEach(() => {
  posted.length = 0;
  vi.restoreAllMocks();
});

describe('callCommand', () => {
  it('sends cmd, the two identifiers and the arguments at one level', () => {
    void callCommand('set_navbar_configs', { configs: { a: 1 }, cmd: 'spoof' });
    const [m] = posted;
    expect(Object.keys(m)).toEqual(['cmd', 'callback', 'error', 'configs']);
    expect(m).toMatchObject({ cmd: 'set_navbar_configs', configs: { a: 1 } });
    expect(Number.isInteger(m.callback) && m.callback >= 0 && m.callback < 2 ** 32).toBe(true);
    expect(m.callback).not.toBe(m.error);
    // Read-only but deletable.
    const d = Object.getOwnPropertyDescriptor(window, `_${m.callback}`);
    expect(d).toMatchObject({ writable: false, configurable: true });
    reply(m.callback, null);
  });

  it('settles two calls answered in reverse order with their own results and leaves no reply function', async () => {
    const first = callCommand('get_mem_info');
    const second = callCommand('get_processes');
    expect(replyNames()).toHaveLength(4);
    reply(posted[1].callback, ['second']);
    reply(posted[0].callback, { first: true });
    await expect(first).resolves.toEqual({ first: true });
    await expect(second).resolves.toEqual(['second']);
    expect(replyNames()).toEqual([]);
  });

  it('runs only the error handler on failure, once', async () => {
    const result = callCommand('get_disks');
    const [m] = posted;
    const okFn = g[`_${m.callback}`] as (v: unknown) => void;
    reply(m.error, 'Failed to open /proc/partitions.');
    await expect(result).rejects.toBe('Failed to open /proc/partitions.');
    expect(replyNames()).toEqual([]);
    // A success function kept by reference can no longer settle anything.
    expect(() => okFn('late')).not.toThrow();
    await expect(result).rejects.toBe('Failed to open /proc/partitions.');
  });

  it('redraws identifiers that would collide and stays pending without an answer', async () => {
    const draws = [
      [7, 7],
      [5, 9],
      [5, 9],
      [3, 4],
    ];
    vi.spyOn(crypto, 'getRandomValues').mockImplementation((a) => {
      (a as Uint32Array).set(draws.shift() ?? [1, 2]);
      return a;
    });
    const a = callCommand('get_sensors'); // [7, 7] is refused, takes [5, 9]
    const b = callCommand('get_batteries'); // [5, 9] is taken by the pending call, takes [3, 4]
    expect(posted.map((m) => [m.callback, m.error])).toEqual([
      [5, 9],
      [3, 4],
    ]);
    reply(4, 'e');
    reply(5, 'ok');
    await expect(a).resolves.toBe('ok');
    await expect(b).rejects.toBe('e');
  });

  it('fails without leaving reply functions when there is no host message function', async () => {
    const post = window.__quorvane_post;
    window.__quorvane_post = undefined;
    try {
      await expect(callCommand('get_configs')).rejects.toMatch(/host message function/);
      expect(replyNames()).toEqual([]);
    } finally {
      window.__quorvane_post = post;
    }
  });
});
