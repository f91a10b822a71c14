import { processKey } from './selection';

// A pid field as a small whole number when its text is a plain decimal one ("0", "42", never
// "042" or "4.2"), so that the number and the text name the same process; -1 otherwise.
function pidNumber(value: unknown): number {
  if (typeof value === 'number') {
    return Number.isInteger(value) && value >= 0 && value < 1e9 ? value : -1;
  }
  if (typeof value !== 'string') return -1;
  const n = value.length;
  if (n === 0 || n > 9 || (n > 1 && value.charCodeAt(0) === 48)) return -1;
  let number = 0;
  for (let i = 0; i < n; i++) {
    const digit = value.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) return -1;
    number = number * 10 + digit;
  }
  return number;
}

/**
 * Row indices by pid, as processKey names a pid: "7" and 7 are the same process, "07" another.
 * The tree builds one for every answer, so the plain decimal pids the native side sends go in
 * an open-addressed table of typed arrays (no string hashing, nothing left for the collector);
 * any other pid text goes in a map beside it.
 */
export class PidIndex {
  private readonly pids: Int32Array;
  private readonly indices: Int32Array;
  private readonly mask: number;
  private readonly shift: number;
  private others: Map<string, number> | null = null;

  constructor(capacity: number) {
    let bits = 4;
    while (1 << bits < capacity * 2) bits++;
    const size = 1 << bits;
    this.pids = new Int32Array(size).fill(-1);
    this.indices = new Int32Array(size);
    this.mask = size - 1;
    this.shift = 32 - bits;
  }

  // The slot of a pid number: the one holding it, or the empty one where it would go. The
  // product's high bits spread pids that share their low bits.
  private slot(pid: number): number {
    let s = Math.imul(pid, 0x9e3779b1) >>> this.shift;
    while (this.pids[s] !== -1 && this.pids[s] !== pid) s = (s + 1) & this.mask;
    return s;
  }

  /** Files the row at `index` under its pid, unless an earlier row has that pid. */
  add(pid: unknown, index: number): void {
    const number = pidNumber(pid);
    if (number >= 0) {
      const s = this.slot(number);
      if (this.pids[s] === -1) {
        this.pids[s] = number;
        this.indices[s] = index;
      }
      return;
    }
    const key = processKey({ pid });
    if (key === null) return;
    this.others ??= new Map();
    if (!this.others.has(key)) this.others.set(key, index);
  }

  /** The index of the first row with this pid, or -1. */
  find(pid: unknown): number {
    const number = pidNumber(pid);
    if (number >= 0) {
      const s = this.slot(number);
      return this.pids[s] === -1 ? -1 : this.indices[s];
    }
    if (this.others === null) return -1;
    const key = processKey({ pid });
    return key === null ? -1 : (this.others.get(key) ?? -1);
  }
}
