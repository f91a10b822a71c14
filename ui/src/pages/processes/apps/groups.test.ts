// The Apps view's tree: which group each process lands in, the groups' summed figures, and
// their order under the table's sort.
import { describe, expect, it } from 'vitest';
import type { ProcessGroups, ProcessRow } from '../../../contract';
import { sortRows } from '../table/sorting';
import { cellText, longestTexts } from '../table/cells';
import { COLUMNS } from '../table/columns';
import { ALL_EXPANDED, flattenTree, subtreeTotals } from '../tree/tree';
import type { SortState } from '../types';
import { groupInfo, appsTree } from './groups';
import { isGroupRow } from './groupKey';
import { groupTargets } from './groupSignals';

const row = (pid: string, name: string, memory: string, cpu: string, more: object = {}) => ({
  pid,
  ppid: '1',
  name,
  memory,
  cpu_usage: cpu,
  read_disk_usage: '1.00 Kb',
  write_disk_usage: '0.00 B',
  read_disk_speed: '0.00 B/s',
  write_disk_speed: '0.00 B/s',
  start_ticks: Number(pid) * 10,
  ...more,
});

const ROWS: ProcessRow[] = [
  row('1', 'init', '8.00 Mb', '0.00'),
  row('100', 'firefox', '100.00 Mb', '5.00', { gpu_usage: '30.00', gpu_memory: '256.00 Mb' }),
  row('101', 'Web Content', '50.00 Mb', '1.50', { gpu_usage: null, gpu_memory: null }),
  row('200', 'gnome-text-editor', '20.00 Mb', '10.00'),
  row('300', 'cron', '2.00 Mb', '0.00'),
  row('400', 'sshd', '4.00 Mb', '0.25'),
  // Started after the groups were read: no group names it.
  row('500', 'sleep', '1.00 Mb', '0.00'),
];

const GROUPS: ProcessGroups = {
  apps: [
    {
      id: 'org.mozilla.firefox',
      name: 'Firefox',
      icon: 'firefox',
      kind: 'desktop',
      pids: [100, 101],
    },
    { id: 'org.gnome.TextEditor', name: '', icon: null, kind: 'flatpak', pids: [200] },
    // Its processes ended since: no row for it.
    { id: 'org.gone.App', name: 'Gone', icon: null, kind: 'snap', pids: [999] },
  ],
  services: [
    { unit: 'cron.service', description: 'Regular jobs', scope: 'system', pids: [300] },
    // 100 is Firefox's already: a pid goes to its first group only.
    { unit: 'ssh.service', description: null, scope: 'system', pids: [400, 100] },
  ],
  other: [1],
};

const NAMES = { services: 'Services', other: 'Other processes' };
const BY_MEMORY: SortState = { key: 'memory', direction: 'desc' };

// Each displayed row as its name, indented two spaces a level.
function outline(groups: ProcessGroups | null, sort: SortState = BY_MEMORY): string[] {
  const tree = appsTree(sortRows(ROWS, sort), groups, sort, NAMES);
  const flat = flattenTree(tree, ALL_EXPANDED);
  return flat.rows.map((r, i) => `${'  '.repeat(flat.lines.at(i)!.depth)}${String(r.name)}`);
}

describe('appsTree', () => {
  it('puts each process under its app, its service or the other processes, once', () => {
    expect(outline(GROUPS)).toEqual([
      'Firefox',
      '  firefox',
      '  Web Content',
      'org.gnome.TextEditor', // no name: the app id
      '  gnome-text-editor',
      'Services',
      '  ssh.service',
      '    sshd',
      '  cron.service',
      '    cron',
      'Other processes',
      '  init',
      '  sleep',
    ]);
  });

  it.each<[string, SortState, string[]]>([
    ['memory, descending', BY_MEMORY, ['Firefox', 'org.gnome.TextEditor']],
    [
      'CPU, descending',
      { key: 'cpu_usage', direction: 'desc' },
      ['org.gnome.TextEditor', 'Firefox'],
    ],
    ['name, ascending', { key: 'name', direction: 'asc' }, ['Firefox', 'org.gnome.TextEditor']],
    ['name, descending', { key: 'name', direction: 'desc' }, ['org.gnome.TextEditor', 'Firefox']],
  ])('sorts the apps by their sums: %s', (_, sort, apps) => {
    const tree = appsTree(sortRows(ROWS, sort), GROUPS, sort, NAMES);
    const roots = [...tree.roots].map((i) => tree.rows[i]);
    expect(roots.map((r) => r.name)).toEqual([...apps, 'Services', 'Other processes']);
    // The services and the other processes stay last, whatever the sort.
  });

  it('sums an app’s processes in the table’s texts; graphics figures only where one is given', () => {
    const tree = appsTree(sortRows(ROWS, BY_MEMORY), GROUPS, BY_MEMORY, NAMES);
    const rowNamed = (name: string) => tree.rows.find((r) => r.name === name)!;
    expect(rowNamed('Firefox')).toMatchObject({
      memory: '150.00 Mb',
      cpu_usage: '6.50',
      read_disk_usage: '2.00 Kb',
      gpu_usage: '30.00',
      gpu_memory: '256.00 Mb',
    });
    expect(rowNamed('org.gnome.TextEditor')).toMatchObject({ gpu_usage: null, gpu_memory: null });
    expect(rowNamed('Services')).toMatchObject({ memory: '6.00 Mb', cpu_usage: '0.25' });
    expect(groupInfo(rowNamed('Firefox'))).toEqual({
      kind: 'app',
      id: 'org.mozilla.firefox',
      icon: 'firefox',
      description: null,
      pids: ['100', '101'],
    });
    // A closed group's tooltip counts its processes, not the group rows above them.
    const services = tree.rows.indexOf(rowNamed('Services'));
    expect(subtreeTotals(tree, services)).toMatchObject({ processes: 2, memory: 6 * 1024 });
  });

  it.each<[string, unknown]>([
    ['no answer yet', null],
    ['lists that are not lists', { apps: 'x', services: 7, other: null }],
    [
      'entries of the wrong shape',
      { apps: [null, 3, { id: 5, pids: [100] }], services: [{ pids: 'x' }] },
    ],
    [
      'pids that are not whole numbers',
      { apps: [{ id: 'a', name: 'A', pids: ['100', 1.5, null] }] },
    ],
  ])('%s: every process is among the other processes', (_, groups) => {
    expect(outline(groups as ProcessGroups).filter((line) => !line.startsWith(' '))).toEqual([
      'Other processes',
    ]);
    expect(outline(groups as ProcessGroups)).toHaveLength(ROWS.length + 1);
  });

  it('group rows are told from processes, and their keys never look like a pid', () => {
    const tree = appsTree(ROWS, GROUPS, BY_MEMORY, NAMES);
    const groups = tree.rows.filter(isGroupRow);
    expect(groups.map((r) => r.pid)).toEqual([
      'group:app:org.mozilla.firefox',
      'group:app:org.gnome.TextEditor',
      'group:services',
      'group:service:ssh.service',
      'group:service:cron.service',
      'group:other',
    ]);
    expect(tree.rows.filter((r) => !isGroupRow(r))).toHaveLength(ROWS.length);
  });
});

describe('groupTargets', () => {
  it('names each listed process of the app once, with the start its row gives', () => {
    const info = {
      kind: 'app' as const,
      id: 'a',
      icon: null,
      description: null,
      pids: ['100', '101', '100', '999'],
    };
    // 101's row has no usable start: its signal goes without one.
    const rows = [ROWS[1], { ...ROWS[2], start_ticks: 'x' }];
    expect(groupTargets(info, rows)).toEqual([
      { pid: '100', start: 1000 },
      { pid: '101', start: null },
    ]);
  });
});

describe('the cells of group rows', () => {
  it('never show a group row’s key as a pid, nor size the PID column by it', () => {
    const tree = appsTree(ROWS, GROUPS, BY_MEMORY, NAMES);
    const groups = tree.rows.filter(isGroupRow);
    expect(groups.map((r) => cellText('pid', r.pid))).toEqual(groups.map(() => ''));
    const pid = COLUMNS.filter((c) => c.key === 'pid');
    expect(longestTexts(pid, tree.rows)).toEqual(['100']);
  });
});
