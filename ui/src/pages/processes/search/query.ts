import { parseDecimal, parseLeadingInteger, sizeInKb } from './parse';
import type { ProcessRow } from '../../../contract';

// The search box's small query language. A word `field:value` or `field<op>number` filters on
// one column; every other word is plain text, found in any field as before. Words AND together.
//
//   user:root cpu>5      mem>500M      state:zombie      pid=1      read>=1.5G
//
// `field:value` on a text field keeps the rows whose field contains the value (case ignored);
// on a number field it means `=`. Sizes take the units K, M and G (powers of 1024, as the
// table's Kb, Mb and Gb), with or without a trailing b; a size without a unit is in bytes.

export type CompareOp = '>' | '>=' | '<' | '<=' | '=';

type FieldKind = 'text' | 'integer' | 'decimal' | 'size';

/** The query fields, the row key each reads and how its values are read. */
export const QUERY_FIELDS: Readonly<Record<string, { key: string; kind: FieldKind }>> = {
  user: { key: 'user', kind: 'text' },
  name: { key: 'name', kind: 'text' },
  state: { key: 'state', kind: 'text' },
  pid: { key: 'pid', kind: 'integer' },
  ppid: { key: 'ppid', kind: 'integer' },
  cpu: { key: 'cpu_usage', kind: 'decimal' },
  mem: { key: 'memory', kind: 'size' },
  read: { key: 'read_disk_usage', kind: 'size' },
  write: { key: 'write_disk_usage', kind: 'size' },
};

export type Term =
  | { kind: 'text'; text: string }
  | { kind: 'contains'; key: string; text: string }
  | {
      kind: 'compare';
      key: string;
      read: Exclude<FieldKind, 'text'>;
      op: CompareOp;
      value: number;
    };

// The field, then the longest operator (so `>=` is not read as `>` and a value `=…`).
const QUERY_WORD = /^([a-z]+)(:|>=|<=|>|<|=)(.+)$/i;
const INTEGER = /^\d+$/;
const DECIMAL = /^(\d+\.?\d*|\.\d+)%?$/;
const SIZE = /^(\d+\.?\d*|\.\d+)([kmg])?b?$/i;
const SIZE_FACTORS: Readonly<Record<string, number>> = { k: 1, m: 1024, g: 1024 * 1024 };

// A number query's value, in the unit the row's figure is read in (kilobytes for sizes), or
// null when it is no number of that kind.
function queryNumber(kind: Exclude<FieldKind, 'text'>, text: string): number | null {
  switch (kind) {
    case 'integer':
      return INTEGER.test(text) ? Number(text) : null;
    case 'decimal':
      return DECIMAL.test(text) ? parseFloat(text) : null;
    case 'size': {
      const m = SIZE.exec(text);
      if (!m) return null;
      const unit = m[2]?.toLowerCase();
      return unit ? parseFloat(m[1]) * SIZE_FACTORS[unit] : parseFloat(m[1]) / 1024;
    }
  }
}

/** One word as a query term, or null when it is no valid query (and so plain text). */
export function parseQueryWord(word: string): Term | null {
  const m = QUERY_WORD.exec(word);
  if (!m) return null;
  const field = Object.hasOwn(QUERY_FIELDS, m[1].toLowerCase())
    ? QUERY_FIELDS[m[1].toLowerCase()]
    : undefined;
  if (!field) return null;
  const op = m[2] === ':' ? null : (m[2] as CompareOp);
  const value = m[3];
  if (field.kind === 'text') {
    return op === null ? { kind: 'contains', key: field.key, text: value.toLowerCase() } : null;
  }
  const number = queryNumber(field.kind, value);
  if (number === null) return null;
  return { kind: 'compare', key: field.key, read: field.kind, op: op ?? '=', value: number };
}

/**
 * A search text as terms. A text without any query word is one plain-text term of the whole
 * text, spaces and all, so every search that worked before the queries works the same; with a
 * query word, each other word is a plain-text term of its own. An empty text has no terms.
 */
export function parseSearch(search: string): Term[] {
  if (search === '') return [];
  const words = search.split(/\s+/).filter((w) => w !== '');
  const terms = words.map((w) => parseQueryWord(w) ?? ({ kind: 'text', text: w } as const));
  if (terms.every((t) => t.kind === 'text')) return [{ kind: 'text', text: search }];
  return terms.map((t) => (t.kind === 'text' ? { ...t, text: t.text.toLowerCase() } : t));
}

function figure(read: Exclude<FieldKind, 'text'>, value: unknown): number {
  switch (read) {
    case 'integer':
      return parseLeadingInteger(value);
    case 'decimal':
      return parseDecimal(value);
    case 'size':
      return sizeInKb(value);
  }
}

function compare(a: number, op: CompareOp, b: number): boolean {
  switch (op) {
    case '>':
      return a > b;
    case '>=':
      return a >= b;
    case '<':
      return a < b;
    case '<=':
      return a <= b;
    case '=':
      return a === b;
  }
}

/** A field as the search sees it: numbers in decimal, null (and a missing value) as 'null'. */
function fieldText(value: unknown): string {
  if (value == null) return 'null';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

function anyFieldContains(row: ProcessRow, needle: string): boolean {
  for (const key in row) {
    if (fieldText(row[key]).toLowerCase().includes(needle)) return true;
  }
  return false;
}

/**
 * Whether a row passes one term. A number query never keeps a row whose figure is missing or
 * no number ("N/A", null): such a process has no figure to compare.
 */
export function matchesTerm(row: ProcessRow, term: Term): boolean {
  switch (term.kind) {
    case 'text':
      return anyFieldContains(row, term.text);
    case 'contains':
      return fieldText(row[term.key]).toLowerCase().includes(term.text);
    case 'compare': {
      const value = row[term.key];
      if (value == null) return false;
      const n = figure(term.read, value);
      return !Number.isNaN(n) && compare(n, term.op, term.value);
    }
  }
}

/** A row's test for a search text, or null when the text keeps every row. */
export function searchPredicate(search: string): ((row: ProcessRow) => boolean) | null {
  const terms = parseSearch(search);
  if (terms.length === 0) return null;
  if (terms.length === 1 && terms[0].kind === 'text') {
    const needle = terms[0].text.toLowerCase();
    return (row) => anyFieldContains(row, needle);
  }
  return (row) => terms.every((t) => matchesTerm(row, t));
}

/** The rows that pass the search; the very same list when it keeps every row. */
export function searchRows(rows: readonly ProcessRow[], search: string): readonly ProcessRow[] {
  const test = searchPredicate(search);
  return test === null ? rows : rows.filter(test);
}
