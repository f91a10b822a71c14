import { describe, expect, it } from 'vitest';
import { searchPredicate } from '../search/query';
import { sortRows } from '../table/sorting';
import {
  ALL_COLLAPSED,
  ALL_EXPANDED,
  buildTree,
  flattenTree,
  isAncestor,
  setExpanded,
  subtreeTotals,
  type Expansion,
  type FlatTree,
} from './tree';
import { subtreeText } from './subtreeText';
import type { ProcessRow } from '../../../contract';

const p = (
  pid: string,
  ppid: string | null,
  name: string,
  memory = '1.00 Mb',
  cpu: string | null = '1.00',
) => ({
  pid,
  ppid,
  name,
  memory,
  cpu_usage: cpu,
  read_disk_usage: '1.00 Kb',
  write_disk_usage: '2.00 Kb',
  read_disk_speed: '512.00 B/s',
  write_disk_speed: null,
});

// init ─┬─ sshd ── bash ── vim
//       └─ cron
// kthreadd ── kworker
// orphan (its parent 999 is gone)
const ROWS: ProcessRow[] = [
  p('1', '0', 'init', '10.00 Mb', '0.50'),
  p('2', '0', 'kthreadd', '0 Kb', '0.00'),
  p('10', '1', 'sshd', '5.00 Mb', '1.00'),
  p('11', '1', 'cron', '2.00 Mb', '0.25'),
  p('20', '10', 'bash', '3.00 Mb', '2.00'),
  p('30', '20', 'vim', '20.00 Mb', '7.25'),
  p('40', '2', 'kworker', 'N/A', null),
  p('50', '999', 'orphan', '1.00 Gb', '3.00'),
];

// Each shown row as its name, indented two spaces a level, with + for a collapsed node,
// - for an expanded one and ~ for an ancestor shown only for a match below it.
function outline(rows: readonly ProcessRow[], expansion: Expansion, search = ''): string[] {
  const flat = flattenTree(buildTree(rows), expansion, searchPredicate(search));
  return flat.rows.map((row, i) => {
    const line = flat.lines.at(i)!;
    const mark = line.hasChildren ? (line.expanded ? '-' : '+') : ' ';
    return `${'  '.repeat(line.depth)}${mark}${line.match ? '' : '~'}${String(row.name)}`;
  });
}

const byName = (dir: 'asc' | 'desc') => sortRows(ROWS, { key: 'name', direction: dir });
const collapsed = (...pids: string[]) =>
  pids.reduce((e, pid) => setExpanded(e, pid, false), ALL_EXPANDED);

describe('the process tree', () => {
  it.each<[string, ProcessRow[], Expansion, string, string[]]>([
    [
      'nests by ppid, siblings and roots in the sort order',
      byName('asc'),
      ALL_EXPANDED,
      '',
      [
        '-init',
        '   cron',
        '  -sshd',
        '    -bash',
        '       vim',
        '-kthreadd',
        '   kworker',
        ' orphan',
      ],
    ],
    [
      'the other direction reverses every level',
      byName('desc'),
      ALL_EXPANDED,
      '',
      [
        ' orphan',
        '-kthreadd',
        '   kworker',
        '-init',
        '  -sshd',
        '    -bash',
        '       vim',
        '   cron',
      ],
    ],
    [
      'a collapsed node hides its whole subtree',
      byName('asc'),
      collapsed('10', '2'),
      '',
      ['-init', '   cron', '  +sshd', '+kthreadd', ' orphan'],
    ],
    [
      'collapse all leaves the roots; one opened node shows its children',
      byName('asc'),
      setExpanded(ALL_COLLAPSED, '1', true),
      '',
      ['-init', '   cron', '  +sshd', '+kthreadd', ' orphan'],
    ],
    [
      'a filter shows the matches with their ancestors',
      byName('asc'),
      ALL_EXPANDED,
      'vim',
      ['-~init', '  -~sshd', '    -~bash', '       vim'],
    ],
    [
      'a matching parent shows without its children that do not match',
      byName('asc'),
      ALL_EXPANDED,
      'name:ss',
      ['-~init', '   sshd'],
    ],
    [
      'a query filter works the same way',
      byName('asc'),
      ALL_EXPANDED,
      'mem>4M',
      ['-init', '  -sshd', '    -~bash', '       vim', ' orphan'],
    ],
    [
      'a collapsed ancestor still hides a match below it',
      byName('asc'),
      collapsed('10'),
      'vim',
      ['-~init', '  +~sshd'],
    ],
  ])('%s', (_, rows, expansion, search, expected) => {
    expect(outline(rows, expansion, search)).toEqual(expected);
  });

  it.each<[string, ProcessRow[], string[]]>([
    ['a row whose parent is itself is a root', [p('5', '5', 'self')], [' self']],
    [
      'a loop of parents is cut where the walk meets it again, and every row shows',
      [p('1', '3', 'a'), p('2', '1', 'b'), p('3', '2', 'c'), p('4', '2', 'd')],
      ['-a', '  -b', '     c', '     d'],
    ],
    [
      'a row without a ppid is a root, one without a pid parents nothing; a repeated pid parents under its first row',
      [p('', '1', 'nopid'), p('1', null, 'first'), p('1', '0', 'again'), p('7', '1', 'kid')],
      ['-first', '   nopid', '   kid', ' again'],
    ],
    ['an empty list is an empty tree', [], []],
    [
      'a pid as a number and as text name the same process, "07" another',
      [
        { pid: 7, ppid: '0', name: 'seven' },
        { pid: '8', ppid: '7', name: 'kid' },
        { pid: '9', ppid: '07', name: 'other' },
        { pid: '07', ppid: 8, name: 'odd' },
        { pid: 'x', ppid: '7.0', name: 'text' },
        { pid: '10', ppid: 'x', name: 'under text' },
      ],
      ['-seven', '  -kid', '    -odd', '       other', '-text', '   under text'],
    ],
  ])('%s', (_, rows, expected) => {
    expect(outline(rows, ALL_EXPANDED)).toEqual(expected);
  });

  it('sums a subtree over every descendant, a missing figure as 0', () => {
    const tree = buildTree(ROWS);
    expect(subtreeTotals(tree, 0)).toEqual({
      processes: 5,
      memory: (10 + 5 + 2 + 3 + 20) * 1024,
      cpu: 0.5 + 1 + 0.25 + 2 + 7.25,
      read: 5,
      write: 10,
      readSpeed: 2.5,
      writeSpeed: 0,
      gpu: 0,
      gpuMemory: 0,
    });
    expect(subtreeTotals(tree, 1)).toMatchObject({ processes: 2, memory: 0, cpu: 0 });
    // A collapsed node carries its subtree's totals, counted over the whole subtree even
    // when a filter shows only part of it; an expanded one carries none.
    const flat = flattenTree(tree, collapsed('1'), searchPredicate('init'));
    const totals = (f: FlatTree) => f.rows.map((_, i) => f.lines.at(i)!.totals);
    expect(totals(flat).map((t) => t?.processes ?? null)).toEqual([null]);
    const sshd = flattenTree(tree, collapsed('10'), searchPredicate('vim'));
    expect(totals(sshd).map((t) => t?.memory ?? null)).toEqual([null, 28 * 1024]);
  });

  it('gives the depth of the deepest shown row and tells ancestors', () => {
    const tree = buildTree(ROWS);
    expect(flattenTree(tree, ALL_EXPANDED).maxDepth).toBe(3);
    expect(flattenTree(tree, collapsed('10')).maxDepth).toBe(1);
    expect(isAncestor(tree, 0, 5)).toBe(true); // init above vim
    expect(isAncestor(tree, 5, 0)).toBe(false);
    expect(isAncestor(tree, 1, 5)).toBe(false);
    expect(isAncestor(tree, 0, -1)).toBe(false); // no such row
  });

  it('opens and closes single nodes from either default', () => {
    const closed = setExpanded(ALL_EXPANDED, '10', false);
    expect(closed.flipped).toEqual(new Set(['10']));
    expect(setExpanded(closed, '10', true).flipped).toEqual(new Set());
    expect(setExpanded(closed, '10', false)).toBe(closed);
    expect(setExpanded(ALL_COLLAPSED, '1', true).flipped).toEqual(new Set(['1']));
  });
});

describe('subtreeText', () => {
  const totals = {
    processes: 3,
    memory: 1.5 * 1024 * 1024,
    cpu: 12.345,
    read: 512,
    write: 0.5,
    readSpeed: 2048,
    writeSpeed: 0,
    gpu: 37.5,
    gpuMemory: 256 * 1024,
  };
  it.each<[string, string | null]>([
    ['memory', '1.50 Gb'],
    ['cpu_usage', '12.35 %'],
    ['read_disk_usage', '512.00 Kb'],
    ['write_disk_usage', '512.00 B'],
    ['read_disk_speed', '2.00 Mb/s'],
    ['write_disk_speed', '0.00 B/s'],
    ['gpu_usage', '37.50 %'],
    ['gpu_memory', '256.00 Mb'],
    ['name', null], // columns without a sum
    ['pid', null],
  ])('%s', (key, text) => {
    expect(subtreeText(key, totals)).toBe(text);
  });
});
