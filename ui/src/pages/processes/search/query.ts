import { parseDecimal, parseLeadingInteger, sizeInKb } from './parse';
import { splitWords } from './words';
import type { ProcessRow } from '../../../contract';

// The search box's small query language. A word `field:value` or `field<op>number` filters on
// one column; every other word is plain text, found in any field. Every word must match; double
// quotes keep a phrase together as one word ("Web Content", name:"Web Content").
//
//   user:root cpu>5      mem>500M      state:zombie      pid=1      read>=1.5GiB
//
// `field:value` on a text field keeps the rows whose field contains the value (case ignored);
// on a number field it means `=`. Sizes take the units K, M and G (powers of 1024, as the
// table's Kb, Mb and Gb), with or without a trailing b or iB; a size without a unit is in bytes.
//
// A word that names a field but holds no valid query (`cpu>-1`, `user>5`, or `cpu>` half typed)
// is a problem: the search box marks it and the filter leaves it out, rather than looking for it
// as text that no row holds.

export type CompareOp = '>' | '>=' | '<' | '<=' | '=';

export type FieldKind = 'text' | 'integer' | 'decimal' | 'size';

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
const QUERY_WORD = /^([a-z]+)(:|>=|<=|>|<|=)(.*)$/is;
const INTEGER = /^\d+$/;
const DECIMAL = /^(\d+\.?\d*|\.\d+)%?$/;
const SIZE = /^(\d+\.?\d*|\.\d+)(?:([kmg])(?:i?b)?|b)?$/i;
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

/** A word that names a query field but is no valid query: the field and what its value must be. */
export interface WordProblem {
  kind: 'problem';
  field: string;
  needs: FieldKind;
}

/**
 * One word as a query term, a problem when it names a field with no valid value, or null when
 * it is no query (and so plain text). `quotedFrom` is where a quoted part of the word begins: a
 * field and operator inside quotes are text.
 */
export function parseQueryWord(word: string, quotedFrom = -1): Term | WordProblem | null {
  const m = QUERY_WORD.exec(word);
  if (!m) return null;
  if (quotedFrom >= 0 && quotedFrom < m[1].length + m[2].length) return null;
  const name = m[1].toLowerCase();
  const field = Object.hasOwn(QUERY_FIELDS, name) ? QUERY_FIELDS[name] : undefined;
  if (!field) return null;
  const problem: WordProblem = { kind: 'problem', field: name, needs: field.kind };
  const op = m[2] === ':' ? null : (m[2] as CompareOp);
  const value = m[3];
  if (field.kind === 'text') {
    return op === null && value !== ''
      ? { kind: 'contains', key: field.key, text: value.toLowerCase() }
      : problem;
  }
  const number = queryNumber(field.kind, value);
  if (number === null) return problem;
  return { kind: 'compare', key: field.key, read: field.kind, op: op ?? '=', value: number };
}

/** A word of the search that the filter leaves out, where it stands in the text and why. */
export interface SearchProblem extends WordProblem {
  start: number;
  end: number;
}

export interface ParsedSearch {
  /** The filter: every term must match. */
  terms: Term[];
  problems: SearchProblem[];
}

/** A search text as the filter's terms (plain words lower-cased) and the words left out. */
export function parseSearch(search: string): ParsedSearch {
  const terms: Term[] = [];
  const problems: SearchProblem[] = [];
  for (const word of splitWords(search)) {
    const read = parseQueryWord(word.text, word.quotedFrom);
    if (read === null) terms.push({ kind: 'text', text: word.text.toLowerCase() });
    else if (read.kind === 'problem') problems.push({ ...read, start: word.start, end: word.end });
    else terms.push(read);
  }
  return { terms, problems };
}

/**
 * Whether the search is a finished filter, one that ends the selection when it hides the selected
 * process. It is not while a word names a field with no valid value yet (`cpu>`), nor while the
 * last word, still being typed (no blank after it), may yet become one (`c`, `cpu`, on the way to
 * `cpu>50`).
 */
export function searchSettled(search: string): boolean {
  if (parseSearch(search).problems.length > 0) return false;
  const last = splitWords(search).at(-1);
  if (!last || last.end < search.length || last.quotedFrom >= 0) return true;
  const typed = last.text.toLowerCase();
  return !Object.keys(QUERY_FIELDS).some((field) => field.startsWith(typed));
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

/** Keys a row carries for the page's own use, which the user never sees and never searches. */
const UNSEARCHED = new Set(['start_ticks']);

function anyFieldContains(row: ProcessRow, needle: string): boolean {
  for (const key in row) {
    if (UNSEARCHED.has(key)) continue;
    if (fieldText(row[key]).toLowerCase().includes(needle)) return true;
  }
  return false;
}

/**
 * Whether a row passes one term. A field query never keeps a row whose field is missing or null,
 * and a number query none whose figure is no number ("N/A"): there is nothing to compare.
 * Plain text still finds the word null in a null field.
 */
export function matchesTerm(row: ProcessRow, term: Term): boolean {
  switch (term.kind) {
    case 'text':
      return anyFieldContains(row, term.text);
    case 'contains': {
      const value = row[term.key];
      return value != null && fieldText(value).toLowerCase().includes(term.text);
    }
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
  const { terms } = parseSearch(search);
  if (terms.length === 0) return null;
  if (terms.length === 1 && terms[0].kind === 'text') {
    const needle = terms[0].text;
    return (row) => anyFieldContains(row, needle);
  }
  return (row) => terms.every((t) => matchesTerm(row, t));
}

/** The rows that pass the search; the very same list when it keeps every row. */
export function searchRows(rows: readonly ProcessRow[], search: string): readonly ProcessRow[] {
  const test = searchPredicate(search);
  return test === null ? rows : rows.filter(test);
}
