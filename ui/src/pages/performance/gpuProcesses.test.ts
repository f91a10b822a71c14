import { describe, expect, it } from 'vitest';
import type { GpuProcess } from '../../contract';
import { busiestOnCard, gpuBusyText, gpuMemoryText } from './gpuProcesses';

const CARD = 'AMD Radeon RX 6600';
const entry = (pid: number, busy: number | null, memory: number | null, card = CARD) =>
  ({ pid, card, busy, engines: {}, memory }) satisfies GpuProcess;

describe('busiestOnCard', () => {
  const list = [
    entry(10, 5, 100),
    entry(11, null, 900), // no busy figure: after every known one
    entry(12, 37.5, 50),
    entry(13, 80, 1, 'i915 0000:00:02.0'), // another card
    entry(14, 5, 300), // ties with 10 on busy: more memory first
    entry(15, 0, null),
    entry(16, 0, 10),
    entry(9, 5, 100), // ties with 10 on both: lower pid first
  ];
  it.each([
    ['busiest first, this card only, five at most', CARD, 5, [12, 14, 9, 10, 16]],
    ['a larger limit shows the unknown last', CARD, 10, [12, 14, 9, 10, 16, 15, 11]],
    ['another card', 'i915 0000:00:02.0', 5, [13]],
    ['no card named', null, 5, []],
    ['a card nobody uses', 'NVIDIA GeForce RTX 4070', 5, []],
  ])('%s', (_what, card, limit, pids) => {
    expect(busiestOnCard(list, card, limit).map((p) => p.pid)).toEqual(pids);
  });
  it('leaves the answer it was given in its order', () => {
    const copy = [...list];
    busiestOnCard(list, CARD);
    expect(list).toEqual(copy);
  });
});

describe('texts', () => {
  it.each([
    [37.5, '37.5 %'],
    [0, '0.0 %'],
    [null, '—'],
  ])('busy %s', (busy, text) => expect(gpuBusyText(busy)).toBe(text));
  it.each([
    [268435456, '256.00 Mb'],
    [null, '—'],
  ])('memory %s', (memory, text) => expect(gpuMemoryText(memory)).toBe(text));
});
