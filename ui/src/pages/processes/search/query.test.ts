import { describe, expect, it } from 'vitest';
import {
  parseQueryWord,
  parseSearch,
  searchRows,
  searchSettled,
  type Term,
  type WordProblem,
} from './query';
import type { ProcessRow } from '../../../contract';

describe('parseQueryWord', () => {
  it.each<[string, Term | WordProblem | null]>([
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
    ['mem>1GiB', { kind: 'compare', key: 'memory', read: 'size', op: '>', value: 1024 ** 2 }],
    ['mem<2mib', { kind: 'compare', key: 'memory', read: 'size', op: '<', value: 2048 }],
    ['read>3KiB', { kind: 'compare', key: 'read_disk_usage', read: 'size', op: '>', value: 3 }],
    ['mem>512b', { kind: 'compare', key: 'memory', read: 'size', op: '>', value: 0.5 }], // bytes
    // not queries, so plain text
    ['tmux:', null], // unknown field, and no value
    ['host:web1', null], // unknown field
    ['constructor:x', null], // not a field, though every object has it
    [':root', null],
    ['plain', null],
    // a field without a valid value: left out of the filter, with what it needs
    ['user:', { kind: 'problem', field: 'user', needs: 'text' }],
    ['user>5', { kind: 'problem', field: 'user', needs: 'text' }], // a text field takes only ':'
    ['pid>1.5', { kind: 'problem', field: 'pid', needs: 'integer' }], // pids are whole numbers
    ['PID>-1', { kind: 'problem', field: 'pid', needs: 'integer' }],
    ['cpu>', { kind: 'problem', field: 'cpu', needs: 'decimal' }], // half typed
    ['cpu>five', { kind: 'problem', field: 'cpu', needs: 'decimal' }],
    ['cpu=>5', { kind: 'problem', field: 'cpu', needs: 'decimal' }],
    ['mem>5T', { kind: 'problem', field: 'mem', needs: 'size' }], // no such unit
    ['mem>5ib', { kind: 'problem', field: 'mem', needs: 'size' }],
    ['write>1 GiB', { kind: 'problem', field: 'write', needs: 'size' }], // a quoted blank
  ])('%j', (word, term) => {
    expect(parseQueryWord(word)).toEqual(term);
  });

  it.each<[string, number, Term | WordProblem | null]>([
    ['name:Web Content', 5, { kind: 'contains', key: 'name', text: 'web content' }],
    ['user:root', 0, null], // a quoted field and operator are text
    ['cpu>5', 3, null],
    ['cpu>5', 4, { kind: 'compare', key: 'cpu_usage', read: 'decimal', op: '>', value: 5 }],
  ])('%j quoted from %d', (word, quotedFrom, term) => {
    expect(parseQueryWord(word, quotedFrom)).toEqual(term);
  });
});

describe('parseSearch', () => {
  it.each<[string, Term[]]>([
    ['', []],
    ['  ', []],
    // every word is a term of its own, plain words lower-cased
    [
      'Disk sleep',
      [
        { kind: 'text', text: 'disk' },
        { kind: 'text', text: 'sleep' },
      ],
    ],
    [
      'user:root  Bash',
      [
        { kind: 'contains', key: 'user', text: 'root' },
        { kind: 'text', text: 'bash' },
      ],
    ],
    // quotes keep a phrase as one word
    [
      '"Web Content" name:"Web C"',
      [
        { kind: 'text', text: 'web content' },
        { kind: 'contains', key: 'name', text: 'web c' },
      ],
    ],
    ['"user:root"', [{ kind: 'text', text: 'user:root' }]],
  ])('%j', (search, terms) => {
    expect(parseSearch(search)).toEqual({ terms, problems: [] });
  });

  it('leaves the invalid words out of the filter and says where they stand', () => {
    expect(parseSearch('cpu>5 mem>1GB  pid>-1 cpu>')).toEqual({
      terms: [
        { kind: 'compare', key: 'cpu_usage', read: 'decimal', op: '>', value: 5 },
        { kind: 'compare', key: 'memory', read: 'size', op: '>', value: 1024 ** 2 },
      ],
      problems: [
        { kind: 'problem', field: 'pid', needs: 'integer', start: 15, end: 21 },
        { kind: 'problem', field: 'cpu', needs: 'decimal', start: 22, end: 26 },
      ],
    });
    // the quotes count in the word's place
    expect(parseSearch('a write:"" b').problems).toEqual([
      { kind: 'problem', field: 'write', needs: 'size', start: 2, end: 10 },
    ]);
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
    ['cpu>=5 mem>1GiB', ['4']],
    // a word that is no valid query is left out, not looked for as text
    ['cpu>-1 user:root', ['1', '2']],
    ['cpu>=5 mem>1T', ['2', '4']],
    ['state:sleeping cpu>', ['1', '4', '5']], // half typed
  ])('%j keeps %j', (search, expected) => {
    expect(pids(search)).toEqual(expected);
  });

  // Plain words are looked for in every field, each on its own; quotes keep a phrase.
  it.each<[string, string[]]>([
    ['ROOT', ['1', '2']],
    ['sleep', ['1', '4', '5']],
    ['root xorg', ['2']],
    ['Sleeping alice', ['4']],
    ['Disk sleep', []],
    ['nul', ['3', '4', '5']], // null fields read as the text null
    ['tmux: server', ['5']],
    ['server tmux:', ['5']],
    ['"tmux: server"', ['5']],
    ['"server tmux:"', []],
    ['"tmux: ser', ['5']], // a quote still open
    ['a:b', []],
    ['x>5', []],
    ['mem>', ['1', '2', '3', '4', '5']], // half typed: no filter yet
  ])('plain words: %j keeps %j', (search, expected) => {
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
    { pid: '6', name: 'sleep', user: 'erin', cpu_usage: '0.00', start_ticks: 5512 },
  ];
  const pidsOf = (search: string) => searchRows(rows, search).map((r) => r.pid);

  it.each<[string, unknown[]]>([
    ['ROOT', ['1', '3', '4']], // any field, not only the shown columns, case ignored
    ['nul', ['3']], // a null field reads as the text null
    ['55', [55]], // numbers are searched in decimal; the start ticks that name a process are not
    ['zzz', []],
  ])('%j keeps %j', (search, expected) => {
    expect(pidsOf(search)).toEqual(expected);
  });

  it('keeps the very same list for an empty search', () => {
    expect(searchRows(rows, '')).toBe(rows);
  });
});

describe('a field query on a missing value', () => {
  const rows: ProcessRow[] = [
    { pid: '1', name: 'kworker', user: null },
    { pid: '2', name: 'gone' },
    { pid: '3', name: 'sh', user: 'nuno' },
  ];

  it.each<[string, string[]]>([
    ['user:nu', ['3']], // a missing user is not the text null
    ['user:null', []],
    ['nu', ['1', '3']], // plain text still reads a null field as null
  ])('%j keeps %j', (search, expected) => {
    expect(searchRows(rows, search).map((r) => r.pid)).toEqual(expected);
  });
});

describe('searchSettled', () => {
  it.each<[string, boolean]>([
    ['', true],
    ['bash', true],
    ['cpu>50', true],
    ['user:root ', true],
    ['c', false], // may become a query: cpu, ...
    ['CPU', false],
    ['bash me', false],
    ['cpu>', false],
    ['cpu> bash', false], // a word without its value, wherever it stands
    ['cpu ', true], // a blank after it: the word is plain text
    ['"cpu', true], // quoted: text
  ])('%j: %s', (search, settled) => {
    expect(searchSettled(search)).toBe(settled);
  });
});
