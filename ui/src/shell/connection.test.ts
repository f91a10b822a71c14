import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { connectionNote } from './connection';
import type { Connection } from '../contract';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import { CONNECTION_POLL_MS, useConnection } from './useConnection';

const remote = (fields: Partial<Connection>): Connection => ({
  host: 'me@box',
  state: 'connected',
  problem: null,
  detail: null,
  install_command: null,
  remote_version: '1.0.0',
  ...fields,
});
const LOCAL: Connection = {
  host: null,
  state: 'local',
  problem: null,
  detail: null,
  install_command: null,
  remote_version: null,
};

describe('connectionNote', () => {
  it.each([
    [LOCAL, null],
    [remote({}), null],
    [remote({ state: 'connecting' }), ['connection.connecting', false, false]],
    // Lost while it was showing figures: they stay, greyed, whatever the retries run into.
    [remote({ state: 'lost', problem: 'lost' }), ['connection.lost', true, true]],
    [remote({ state: 'lost', problem: 'unreachable' }), ['connection.lost', true, true]],
    [remote({ state: 'failed', problem: 'missing' }), ['connection.missing', true, true]],
    [remote({ state: 'failed', problem: 'version' }), ['connection.version', true, true]],
    [remote({ state: 'failed', problem: 'auth' }), ['connection.auth', true, true]],
    [remote({ state: 'failed', problem: 'host_key' }), ['connection.host_key', true, true]],
    [
      remote({ state: 'failed', problem: 'host_key_changed' }),
      ['connection.host_key_changed', true, true],
    ],
    [remote({ state: 'failed', problem: 'timeout' }), ['connection.timeout', true, true]],
    [remote({ state: 'failed', problem: null }), ['connection.unreachable', true, true]],
  ] as const)('%j', (connection, expected) => {
    const note = connectionNote(connection);
    expect(note && [note.text, note.stale, note.alert]).toEqual(expected);
  });
});

describe('useConnection', () => {
  let host: FakeHost;
  beforeEach(() => {
    vi.useFakeTimers();
    host = installFakeHost();
  });
  afterEach(() => vi.useRealTimers());

  it('asks the local window once, and a remote window again every second', async () => {
    const local = renderHook(() => useConnection());
    await host.answer(host.posted[0], LOCAL);
    act(() => void vi.advanceTimersByTime(5 * CONNECTION_POLL_MS));
    expect(host.commands()).toEqual(['get_connection']);
    expect(local.result.current).toEqual(LOCAL);
    local.unmount();

    const far = renderHook(() => useConnection());
    await host.answer(host.posted[1], remote({ state: 'connecting' }));
    act(() => void vi.advanceTimersByTime(CONNECTION_POLL_MS));
    expect(host.posted).toHaveLength(3);
    await host.answer(host.posted[2], remote({ state: 'lost', problem: 'lost' }));
    expect(far.result.current?.state).toBe('lost');
    // Gone from the page: no more asking.
    far.unmount();
    act(() => void vi.advanceTimersByTime(5 * CONNECTION_POLL_MS));
    expect(host.posted).toHaveLength(3);
  });

  it('asks again after a failed or malformed answer, keeping what it showed', async () => {
    const far = renderHook(() => useConnection());
    await host.answer(host.posted[0], remote({ state: 'connecting' }));
    const faults: Array<(message: (typeof host.posted)[number]) => Promise<void>> = [
      (m) => host.fail(m, 'Broken pipe'),
      (m) => host.answer(m, null),
      (m) => host.answer(m, { host: 'me@box' }),
      (m) => host.answer(m, 'connected'),
    ];
    for (const [i, fault] of faults.entries()) {
      act(() => void vi.advanceTimersByTime(CONNECTION_POLL_MS));
      expect(host.posted).toHaveLength(i + 2);
      await fault(host.posted[i + 1]);
      expect(far.result.current?.state).toBe('connecting');
    }
    act(() => void vi.advanceTimersByTime(CONNECTION_POLL_MS));
    await host.answer(host.posted[5], remote({ state: 'lost', problem: 'lost' }));
    expect(far.result.current?.state).toBe('lost');
    far.unmount();
  });

  it('stops asking a native side that has no such command', async () => {
    const old = renderHook(() => useConnection());
    await host.fail(host.posted[0], 'command get_connection not found');
    act(() => void vi.advanceTimersByTime(5 * CONNECTION_POLL_MS));
    expect(host.posted).toHaveLength(1);
    expect(old.result.current).toBeNull();
    old.unmount();
  });

  it('keeps the same answer object while the state stays the same, so the window does not redraw', async () => {
    const far = renderHook(() => useConnection());
    await host.answer(host.posted[0], remote({}));
    const first = far.result.current;
    for (let i = 1; i <= 3; i++) {
      act(() => void vi.advanceTimersByTime(CONNECTION_POLL_MS));
      await host.answer(host.posted[i], remote({}));
    }
    expect(far.result.current).toBe(first);
    act(() => void vi.advanceTimersByTime(CONNECTION_POLL_MS));
    await host.answer(host.posted[4], remote({ state: 'lost', problem: 'lost' }));
    expect(far.result.current?.state).toBe('lost');
    far.unmount();
  });
});
