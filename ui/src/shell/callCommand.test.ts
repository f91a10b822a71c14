import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { callCommand } from './callCommand';
import { navbarDefaults } from './config';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});
afterEach(() => vi.restoreAllMocks());

describe('callCommand', () => {
  it('sends cmd, the two identifiers and the arguments at one level', async () => {
    // An argument named like a message key, as untyped code could send it.
    const args = { configs: navbarDefaults, cmd: 'spoof' };
    void callCommand('set_navbar_configs', args);
    const [m] = host.posted;
    expect(Object.keys(m)).toEqual(['cmd', 'callback', 'error', 'configs']);
    expect(m).toMatchObject({ cmd: 'set_navbar_configs', configs: navbarDefaults });
    expect(Number.isInteger(m.callback) && m.callback >= 0 && m.callback < 2 ** 32).toBe(true);
    expect(m.callback).not.toBe(m.error);
    // Read-only but deletable.
    const d = Object.getOwnPropertyDescriptor(window, `_${m.callback}`);
    expect(d).toMatchObject({ writable: false, configurable: true });
    await host.answer(m, null);
  });

  it('settles two calls answered in reverse order with their own results and leaves no reply function', async () => {
    const first = callCommand('get_mem_info');
    const second = callCommand('get_processes');
    expect(host.replyNames()).toHaveLength(4);
    await host.answer(host.posted[1], ['second']);
    await host.answer(host.posted[0], { first: true });
    await expect(first).resolves.toEqual({ first: true });
    await expect(second).resolves.toEqual(['second']);
    expect(host.replyNames()).toEqual([]);
  });

  it('runs only the error handler on failure, once', async () => {
    const result = callCommand('get_disks');
    const [m] = host.posted;
    const okFn = host.replyFunction(m.callback);
    // Called directly rather than through host.fail, whose act would leave the rejection
    // unhandled until the expectation below.
    host.replyFunction(m.error)('Failed to open /proc/partitions.');
    await expect(result).rejects.toBe('Failed to open /proc/partitions.');
    expect(host.replyNames()).toEqual([]);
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
    expect(host.posted.map((m) => [m.callback, m.error])).toEqual([
      [5, 9],
      [3, 4],
    ]);
    host.replyFunction(4)('e');
    host.replyFunction(5)('ok');
    await expect(a).resolves.toBe('ok');
    await expect(b).rejects.toBe('e');
  });

  it('fails without leaving reply functions when there is no host message function', async () => {
    host.remove();
    await expect(callCommand('get_configs')).rejects.toMatch(/host message function/);
    expect(host.replyNames()).toEqual([]);
  });
});
