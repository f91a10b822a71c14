// The row menu, the details panel and the action keys on the page drawn with a fake native side.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  installFakeHost,
  type FakeHost,
  type PostedMessage,
} from '../../../shell/testing/fakeHost';
import type { CommandName } from '../../../shell/commands';
import { usePageStore } from '../../../shell/pageStore';
import { ProcessesPage } from '../ProcessesPage';

const ROWS = [
  { pid: '12', name: 'sleep', user: 'alice', memory: '1 Mb', cpu_usage: '0.00', start_ticks: 6100 },
  { pid: '34', name: 'bash', user: 'alice', memory: '2 Mb', cpu_usage: '1.00', start_ticks: 7200 },
];
// What the page asked of the native side: the process (pid and start) and the signal.
const signals = () =>
  sent('signal_process').map(({ pid, signal, start_ticks }) => ({ pid, signal, start_ticks }));

// The first draw of the whole page takes seconds on a machine busy with builds.
vi.setConfig({ testTimeout: 30000 });

let host: FakeHost;
beforeAll(() => {
  // jsdom lays nothing out: the table's scroll view only needs the observer to exist.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
beforeEach(() => {
  host = installFakeHost();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  usePageStore.getState().setConnectionDown(false);
});

const sent = (cmd: CommandName): PostedMessage[] => host.messagesOf(cmd);
const rowOf = (pid: string) =>
  document.querySelector(`tr[data-pid="${pid}"]`) as HTMLTableRowElement;
const grid = () => screen.getByRole('grid');

async function drawPage() {
  render(<ProcessesPage />);
  await host.answer(sent('get_processes')[0], ROWS);
  expect(rowOf('12')).not.toBeNull();
}

describe('the row menu', () => {
  it('opens on a right click, selects the row and sends the chosen signal', async () => {
    await drawPage();
    fireEvent.contextMenu(rowOf('34').cells[0], { clientX: 40, clientY: 60 });
    const menu = screen.getByRole('menu');
    expect(menu.getAttribute('aria-label')).toBe('proc.menu.label: bash 34');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((b) => b.dataset.action),
    ).toEqual(['term', 'kill', 'stop', 'cont', 'details']);
    expect(rowOf('34').getAttribute('aria-selected')).toBe('true');
    expect(document.activeElement?.getAttribute('data-action')).toBe('term');
    // A click that ends the same press (as WebKit's automation sends one) leaves the row selected.
    fireEvent.click(rowOf('34').cells[0]);
    expect(rowOf('34').getAttribute('aria-selected')).toBe('true');

    fireEvent.click(within(menu).getByText('proc.menu.stop'));
    expect(signals()).toEqual([{ pid: '34', signal: 'stop', start_ticks: 7200 }]);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(grid());
  });

  it('opens from the keyboard on the selected row and walks its entries', async () => {
    await drawPage();
    fireEvent.click(rowOf('12').cells[0]);
    for (const key of [{ key: 'ContextMenu' }, { key: 'F10', shiftKey: true }]) {
      fireEvent.keyDown(grid(), key);
      const menu = screen.getByRole('menu');
      fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
      expect(document.activeElement?.getAttribute('data-action')).toBe('details');
      // Escape closes the menu first, the selection stays.
      fireEvent.keyDown(menu, { key: 'Escape' });
      expect(screen.queryByRole('menu')).toBeNull();
      expect(rowOf('12').getAttribute('aria-selected')).toBe('true');
    }
    expect(sent('signal_process')).toEqual([]);
  });

  it('names its process in a first line that is no entry, and keeps naming it', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    try {
      await drawPage();
      fireEvent.contextMenu(rowOf('34').cells[0], { clientX: 40, clientY: 60 });
      const menu = screen.getByRole('menu');
      const subject = menu.firstElementChild as HTMLElement;
      expect(subject.textContent).toBe('bash (34)');
      expect(subject.getAttribute('role')).toBeNull();
      expect(within(menu).getAllByRole('menuitem')).toHaveLength(5);
      // A click on it is no action and leaves the menu open.
      fireEvent.click(subject);
      expect(screen.getByRole('menu')).toBe(menu);
      // The keys pass it by: Down from the last entry goes round to End.
      fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
      fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
      expect(document.activeElement?.getAttribute('data-action')).toBe('term');

      // A refresh that shows another process under the pid (a later start) leaves the menu on
      // the process pointed at: its signal carries that process's start, which the native side
      // refuses now that the pid names another.
      act(() => void vi.advanceTimersByTime(2000));
      await host.answer(sent('get_processes')[1], [
        ROWS[0],
        { ...ROWS[1], name: 'zsh', start_ticks: 9900 },
      ]);
      expect(rowOf('34').textContent).toContain('zsh');
      expect(subject.textContent).toBe('bash (34)');
      fireEvent.click(within(menu).getByText('proc.menu.kill'));
      expect(signals()).toEqual([{ pid: '34', signal: 'kill', start_ticks: 7200 }]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('logs a refused signal', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await drawPage();
    fireEvent.contextMenu(rowOf('12').cells[0]);
    fireEvent.click(screen.getByText('proc.menu.kill'));
    await host.fail(sent('signal_process')[0], 'Failed to send SIGKILL to process with PID 12');
    expect(errors).toHaveBeenCalledWith(
      'Failed to signal process:',
      'Failed to send SIGKILL to process with PID 12',
    );
  });
});

describe('the kill bar', () => {
  it('names the selected process, and goes with the selection', async () => {
    render(<ProcessesPage />);
    await host.answer(sent('get_processes')[0], [...ROWS, { pid: '56', name: '' }]);
    const button = () => document.querySelector('[data-role="kill-process"]');
    expect(button()).toBeNull();
    for (const [pid, text] of [
      ['34', 'proc.kill_process · bash (34)'],
      ['56', 'proc.kill_process · (56)'],
    ]) {
      fireEvent.click(rowOf(pid).cells[0]);
      expect(button()?.textContent).toBe(text);
      expect(button()?.getAttribute('title')).toBe(text);
    }
    fireEvent.click(rowOf('56').cells[0]);
    expect(button()).toBeNull();
  });
});

describe('the action keys', () => {
  it('Delete ends the selected process; nothing without a selection', async () => {
    await drawPage();
    fireEvent.keyDown(grid(), { key: 'Delete' });
    expect(sent('signal_process')).toEqual([]);
    fireEvent.click(rowOf('12').cells[0]);
    fireEvent.keyDown(grid(), { key: 'Delete' });
    expect(signals()).toEqual([{ pid: '12', signal: 'term', start_ticks: 6100 }]);
    // Delete typed elsewhere on the page (the details panel) is no action.
    fireEvent.keyDown(grid(), { key: 'Enter' });
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Delete' });
    expect(sent('signal_process')).toHaveLength(1);
  });

  it('Enter opens the details, Escape closes them, then clears the selection', async () => {
    await drawPage();
    fireEvent.click(rowOf('12').cells[0]);
    fireEvent.keyDown(grid(), { key: 'Enter' });
    const panel = screen.getByRole('dialog');
    expect(document.activeElement).toBe(panel);
    expect(
      sent('get_process_details').map(({ pid, start_ticks }) => ({ pid, start_ticks })),
    ).toEqual([{ pid: '12', start_ticks: 6100 }]);
    fireEvent.keyDown(panel, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(grid());
    fireEvent.keyDown(grid(), { key: 'Escape' });
    expect(document.querySelector('tr[aria-selected="true"]')).toBeNull();
  });
});

describe('the details panel', () => {
  const details = {
    pid: '34',
    name: 'bash',
    command_line: 'bash --login',
    executable: null,
    start_time: 1734200061320,
    elapsed_seconds: 3725,
    threads: 1,
    nice: 0,
    priority: 20,
    cgroup: '/user.slice/user-1000.slice/session-2.scope',
    unit: 'session-2.scope',
    slice: 'user-1000.slice',
    open_files: 4,
    working_directory: '/home/alice',
  };
  const field = (name: string) =>
    document.querySelector(`[data-field="${name}"] dd`)?.textContent ?? null;

  it('opens on a double click, polls, and says so when its process has ended', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
    try {
      await drawPage();
      fireEvent.doubleClick(rowOf('34').cells[0]);
      expect(rowOf('34').getAttribute('aria-selected')).toBe('true');
      // One ask at a time: nothing more while the first is unanswered, however long it takes.
      act(() => void vi.advanceTimersByTime(10000));
      expect(sent('get_process_details')).toHaveLength(1);
      await host.answer(sent('get_process_details')[0], details);
      expect(field('command_line')).toBe('bash --login');
      expect(field('executable')).toBe('proc.details.unavailable');
      expect(field('elapsed_seconds')).toBe('1:02:05');
      expect(field('unit')).toBe('session-2.scope');

      // The next ask comes the table's period (2000 ms by default) after the answer.
      act(() => void vi.advanceTimersByTime(1999));
      expect(sent('get_process_details')).toHaveLength(1);
      act(() => void vi.advanceTimersByTime(1));
      expect(sent('get_process_details')).toHaveLength(2);
      await host.fail(sent('get_process_details')[1], 'No process found with PID 34');
      expect(screen.getByRole('status').textContent).toBe('proc.details.ended');
      expect(field('command_line')).toBe('bash --login'); // the last details stay
      act(() => void vi.advanceTimersByTime(10000));
      expect(sent('get_process_details')).toHaveLength(2); // and nothing more is asked
    } finally {
      vi.useRealTimers();
    }
  });

  it('stays on its process when the selection moves', async () => {
    await drawPage();
    fireEvent.contextMenu(rowOf('12').cells[0]);
    fireEvent.click(screen.getByText('proc.menu.details'));
    fireEvent.click(rowOf('34').cells[0]);
    expect(screen.getByRole('dialog').dataset.pid).toBe('12');
    expect(new Set(sent('get_process_details').map((m) => m.pid))).toEqual(new Set(['12']));
  });
});

describe('a lost connection', () => {
  const killButton = () => document.querySelector<HTMLButtonElement>('[data-role="kill-process"]');
  const setDown = (down: boolean) => act(() => usePageStore.getState().setConnectionDown(down));
  // Every way of sending a signal to process 34: the kill bar, Delete, each signal of the menu.
  const tryEverySignal = () => {
    fireEvent.click(rowOf('34').cells[0]);
    killButton()?.click();
    fireEvent.keyDown(grid(), { key: 'Delete' });
    fireEvent.contextMenu(rowOf('34').cells[0], { clientX: 40, clientY: 60 });
    for (const action of ['term', 'kill', 'stop', 'cont']) {
      const entry = document.querySelector<HTMLElement>(`[role="menu"] [data-action="${action}"]`);
      if (entry) fireEvent.click(entry);
    }
  };

  it('ends the selection and the menu, and no signal goes until fresh rows arrive', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    try {
      await drawPage();
      fireEvent.contextMenu(rowOf('34').cells[0], { clientX: 40, clientY: 60 });
      expect(screen.getByRole('menu')).not.toBeNull();
      setDown(true);
      expect(screen.queryByRole('menu')).toBeNull();
      expect(rowOf('34').getAttribute('aria-selected')).not.toBe('true');
      expect(killButton()).toBeNull();

      // The greyed rows can be read: selected, their menu opened, their details shown; the kill
      // bar and the signals are there but disabled.
      tryEverySignal();
      expect(killButton()?.disabled).toBe(true);
      const entries = within(screen.getByRole('menu')).getAllByRole('menuitem');
      expect(entries.map((e) => e.getAttribute('aria-disabled'))).toEqual([
        'true',
        'true',
        'true',
        'true',
        null,
      ]);
      fireEvent.click(within(screen.getByRole('menu')).getByText('proc.menu.details'));
      expect(screen.getByRole('dialog')).not.toBeNull();

      // Back, but the rows on screen are still the old ones: nothing yet.
      setDown(false);
      tryEverySignal();
      expect(sent('signal_process')).toEqual([]);
      expect(sent('kill_process')).toEqual([]);

      // Fresh rows: acting again.
      act(() => void vi.advanceTimersByTime(2000));
      await host.answer(sent('get_processes')[1], ROWS);
      tryEverySignal();
      expect(sent('kill_process')).toHaveLength(1);
      expect(sent('signal_process').map(({ signal }) => signal)).toEqual(['term', 'term']);
    } finally {
      vi.useRealTimers();
    }
  });
});
