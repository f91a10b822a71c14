import { describe, expect, it } from 'vitest';
import { parseQueryWord, parseSearch, searchRows, type Term } from './query';
import type { ProcessRow } from '../../../contract';

describe('parseQueryWord', () => {
  it.each<[string, Term | null]>([
    ['user:root', { kind: 'contains', key: 'user', text: 'root' }],
    ['STATE:Zombie', { kind: 'contains', key: 'state', text: 'zombie' }], // case ignored
    ['name:a:b', { kind: 'contains', key: 'name', text: 'a:b' }],
    ['cpu>5', { kind: 'compare', key: 'cpu_usage', read: 'decimal', op: '>', value: 5 }],
    ['cpu>=2.5%', { kind: 'compare', key: 'cpu_usage', read: 'decimal', op: '>=', value: 2.5 }],
    ['pid:42', { kind: 'compare', key: 'pid', read: 'integer', op: '=', value: 42 }],
    ['ppid<=1', { kind: 'compare', key: 'ppid', read: 'integer', op: '<=', value: 1 }],
    ['mem>500M', { kind: 'compare', key: 'memory', read: 'size', op: '>', value: 500 * 1024 }],
    ['mem<1.5g', { kind: 'compare', key: 'memory', read: 'size', op: '<', value: 1.5 * 1024 ** 2 }],
    ['read>=10Kb', { kind: 'compare', key: 'read_disk_usage', read: 'size', op: '>=', value: 10 }],
    ['write=2048', { kind: 'compare', key: 'write_disk_usage', read: 'size', op: '=', value: 2 }],
    // not queries, so plain text
    ['tmux:', null], // unknown field, and no value
    ['host:web1', null], // unknown field
    ['user:', null], // no value
    ['user>5', null], // a text field takes only ':'
    ['pid>1.5', null], // pids are whole numbers
    ['pid>-1', null],
    ['cpu>five', null],
    ['mem>5T', null], // no such unit
    ['cpu=>5', null],
    ['constructor:x', null], // not a field, though every object has it
    [':root', null],
    ['plain', null],
  ])('%j', (word, term) => {
    expect(parseQueryWord(word)).toEqual(term);
  });
});

describe('parseSearch', () => {
  it.each<[string, Term[]]>([
    ['', []],
    // no query word: the whole text as it was typed, spaces included
    ['Disk sleep', [{ kind: 'text', text: 'Disk sleep' }]],
    [' tmux: ', [{ kind: 'text', text: ' tmux: ' }]],
    // with a query word, every word is a term of its own
    [
      'user:root  Bash',
      [
        { kind: 'contains', key: 'user', text: 'root' },
        { kind: 'text', text: 'bash' },
      ],
    ],
  ])('%j', (search, terms) => {
    expect(parseSearch(search)).toEqual(terms);
  });
});

describe('searchRows', () => {
  const row = (pid: string, user: string, name: string, state: string, cpu: string | null) => ({
    pid,
    ppid: pid === '1' ? '0' : '1',
    user,
    name,
    state,
    cpu_usage: cpu,
    memory: { '1': '11.50 Mb', '2': '600.00 Mb', '3': 'N/A', '4': '1.20 Gb', '5': '900 Kb' }[pid],
    read_disk_usage: { '1': '1.00 Gb', '2': '0.00 B', '3': '512.00 B' }[pid] ?? null,
  });
  const rows: ProcessRow[] = [
    row('1', 'root', 'systemd', 'Sleeping', '0.50'),
    row('2', 'root', 'Xorg', 'Running', '12.00'),
    row('3', 'alice', 'defunct', 'Zombie', null),
    row('4', 'alice', 'firefox', 'Sleeping', '5.00'),
    row('5', 'tmux', 'tmux: server', 'Sleeping', '0.00'),
  ];
  const pids = (search: string) => searchRows(rows, search).map((r) => r.pid);

  it.each<[string, string[]]>([
    ['user:root cpu>5', ['2']],
    ['mem>500M', ['2', '4']], // N/A has no figure and is never kept by a number query
    ['mem<1M', ['5']],
    ['state:zombie', ['3']],
    ['cpu<1', ['1', '5']], // a null CPU share is no figure
    ['cpu=5', ['4']],
    ['cpu>=5 cpu<=12', ['2', '4']],
    ['pid>2 user:alice', ['3', '4']],
    ['ppid:0', ['1']],
    ['read>1G', []],
    ['read>=1g', ['1']],
    ['read<1K', ['2', '3']], // a null total is no figure either
    ['name:fox', ['4']],
    ['tmux:', ['5']], // not a query: the text as before
    ['user:alice fire', ['4']], // plain words AND with the queries
    ['user:root zzz', []],
    ['USER:ROOT', ['1', '2']],
  ])('%j keeps %j', (search, expected) => {
    expect(pids(search)).toEqual(expected);
  });

  // Without a query word the whole text is looked for in every field, as the plain search did.
  it.each<[string, string[]]>([
    ['ROOT', ['1', '2']],
    ['sleep', ['1', '4', '5']],
    ['Disk sleep', []],
    ['nul', ['3', '4', '5']], // null fields read as the text null
    ['tmux: server', ['5']],
    ['a:b', []],
    ['x>5', []],
    ['mem>', []],
  ])('a search without a query is plain text: %j keeps %j', (search, expected) => {
    expect(pids(search)).toEqual(expected);
  });

  it('keeps the very same list for an empty search', () => {
    expect(searchRows(rows, '')).toBe(rows);
  });
});

describe('searchRows without a query word', () => {
  const rows: ProcessRow[] = [
    { pid: '1', name: 'systemd', user: 'root', cpu_usage: '0.00' },
    { pid: '2', name: 'bash', user: 'alice', cpu_usage: '1.00' },
    { pid: '3', name: 'grootd', user: 'bob', cpu_usage: null },
    { pid: '4', name: 'vim', user: 'carol', cpu_usage: '2.00', extra: 'Rooted' },
    { pid: 55, name: 'num', user: 'dave', cpu_usage: '3.00' },
  ];
  const pidsOf = (search: string) => searchRows(rows, search).map((r) => r.pid);

  it.each<[string, unknown[]]>([
    ['ROOT', ['1', '3', '4']], // any field, not only the shown columns, case ignored
    ['nul', ['3']], // a null field reads as the text null
    ['55', [55]], // numbers are searched in decimal
    ['zzz', []],
  ])('%j keeps %j', (search, expected) => {
    expect(pidsOf(search)).toEqual(expected);
  });

  it('keeps the very same list for an empty search', () => {
    expect(searchRows(rows, '')).toBe(rows);
  });
});
