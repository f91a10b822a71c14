import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useProcessesSettings, useSectionSettings } from './useSectionSettings';
import { processesDefaults, sensorsDefaults } from './config';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

let host: FakeHost;
let posted: FakeHost['posted'];
beforeEach(() => {
  host = installFakeHost();
  posted = host.posted;
});
afterEach(() => vi.restoreAllMocks());

describe('useSectionSettings', () => {
  it('shows the page-side defaults, then the whole record get_configs answers', async () => {
    const { result } = renderHook(() => useSectionSettings('sensors'));
    expect(result.current.config).toEqual(sensorsDefaults);
    expect(host.commands()).toEqual(['get_configs']);
    const record = {
      ...sensorsDefaults,
      sensors_update_time: 500,
      language: 'fr',
      disks_update_time: 1,
    };
    await host.answer(posted[0], record);
    expect(result.current.config).toEqual(record);
  });

  it.each([
    ['answers nothing', null, true, 'warn', 'Empty response received from server.'],
    ['fails', 'Permission denied (os error 13)', false, 'error', 'Error fetching config:'],
  ] as const)('keeps the defaults when the read %s', async (_name, value, ok, level, text) => {
    const log = vi.spyOn(console, level).mockImplementation(() => undefined);
    const { result } = renderHook(() => useSectionSettings('processes'));
    await (ok ? host.answer : host.fail)(posted[0], value);
    expect(result.current.config).toEqual(processesDefaults);
    expect(log.mock.calls[0][0]).toBe(text);
  });

  it('updates at once, sends the whole object, and keeps the value when the write fails', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { result } = renderHook(() => useProcessesSettings());
    await host.answer(posted[0], { ...processesDefaults, language: 'en' });
    act(() => result.current.updateConfig('processes_update_time', 4000));
    act(() => result.current.updateTableValues(['pid', 'name']));
    expect(result.current.config).toMatchObject({
      processes_update_time: 4000,
      processes_table_values: ['pid', 'name'],
    });
    const writes = posted.slice(1);
    expect(writes.map((m) => m.cmd)).toEqual(['set_processes_configs', 'set_processes_configs']);
    // The second write carries the first change too: each sends the holder's whole object.
    expect(writes[1].configs).toEqual({
      ...processesDefaults,
      language: 'en',
      processes_update_time: 4000,
      processes_table_values: ['pid', 'name'],
    });
    await host.fail(writes[1], 'Read-only file system (os error 30)');
    expect(errors).toHaveBeenCalledWith(
      'Error while sending data to backend:',
      'Read-only file system (os error 30)',
    );
    expect(result.current.config.processes_update_time).toBe(4000);
  });

  it('does not share the default list between holders', () => {
    const a = renderHook(() => useProcessesSettings()).result.current.config;
    a.processes_table_values.push('changed');
    expect(processesDefaults.processes_table_values).toHaveLength(7);
  });
});
