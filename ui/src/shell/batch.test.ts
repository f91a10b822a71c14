import { afterEach, describe, expect, it, vi } from 'vitest';
import { batchRead, deliverBatch } from './batch';

afterEach(() => vi.restoreAllMocks());

describe('deliverBatch', () => {
  // An answer that breaks the contract fails the reads it has no entry for, and only those.
  it.each([
    { answer: null, got: [], failed: ['get_mem_info', 'get_disks'] },
    { answer: { ok: 1 }, got: [], failed: ['get_mem_info', 'get_disks'] },
    { answer: [{ ok: 'm' }], got: ['m'], failed: ['get_disks'] },
    { answer: [{ ok: 'm' }, { fine: true }], got: ['m'], failed: ['get_disks'] },
    { answer: [null, { ok: null }], got: [null], failed: ['get_mem_info'] },
    { answer: [{ ok: 'm' }, { ok: 'd' }, { ok: 'extra' }], got: ['m', 'd'], failed: [] },
  ])('$answer', ({ answer, got, failed }) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const answers: unknown[] = [];
    const failures: string[] = [];
    const reads = (['get_mem_info', 'get_disks'] as const).map((cmd) =>
      batchRead(cmd, (a) => void answers.push(a), { onError: () => void failures.push(cmd) }),
    );
    deliverBatch(reads, answer);
    expect(answers).toEqual(got);
    expect(failures).toEqual(failed);
  });

  it('keeps delivering after a read that throws, and reports that read as failed', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const later = vi.fn();
    deliverBatch(
      [
        batchRead('get_mem_info', () => {
          throw new Error('bad record');
        }),
        batchRead('get_disks', later),
      ],
      [{ ok: 1 }, { ok: 2 }],
    );
    expect(later).toHaveBeenCalledWith(2);
    expect(errors).toHaveBeenCalledWith('Error fetching data:', new Error('bad record'));
  });
});
