import { describe, expect, it } from 'vitest';
import { finiteRuns, niceNumber, plotLayout, shownLabels, valueTicks } from './chartLayout';

describe('valueTicks', () => {
  // height in pixels, the highest sample, the given top → the labels of the vertical axis.
  it.each([
    // The processor graph of a detail view: a given top of 100, eleven marks at most.
    [400, 37, 100, ['0', '10', '20', '30', '40', '50', '60', '70', '80', '90', '100']],
    // A sidebar graph: room for fewer marks.
    [90, 37, 100, ['0', '20', '40', '60', '80', '100']],
    // A memory top that is no round number stays the last mark.
    [90, 3, 15.6, ['0', '5', '10', '15.6']],
    // No top: the highest sample rounded up to a whole step.
    [90, 1_234_567, undefined, ['0', '500,000', '1,000,000', '1,500,000']],
    [90, 0.33, undefined, ['0', '0.1', '0.2', '0.3', '0.4']],
    // Nothing yet (or only zeros): 0 to 1.
    [90, 0, undefined, ['0', '0.2', '0.4', '0.6', '0.8', '1']],
    // A plot with no height still has its two ends.
    [0, 50, 100, ['0', '100']],
  ])('%d px, highest %d, top %s', (height, highest, top, texts) => {
    expect(valueTicks(height, highest, top).map((t) => t.text)).toEqual(texts);
  });

  it('rounds to 1, 2 or 5 times a power of ten', () => {
    expect([0.7, 1, 1.5, 2.1, 4.9, 5.2, 38, 0, NaN].map(niceNumber)).toEqual([
      1, 1, 2, 5, 5, 10, 50, 1, 1,
    ]);
  });
});

describe('shownLabels', () => {
  // count of labels, plot width, widest label → the labels drawn.
  it.each([
    [0, 200, 30, []],
    [1, 200, 30, [0]],
    [5, 400, 30, [0, 1, 2, 3, 4]],
    // 19 gaps of 10 px for labels 30 px wide and 12 px apart: every fifth.
    [20, 190, 30, [0, 5, 10, 15]],
  ])('%d labels on %d px, %d px wide', (count, width, widest, shown) => {
    expect(shownLabels(count, width, widest)).toEqual(shown);
  });
});

describe('plotLayout', () => {
  const measure = (text: string) => text.length * 6;

  it('places samples on the labels and values from the bottom up, gaps and all', () => {
    const p = plotLayout(300, 120, ['0s', '1s', '2s'], [[0, 50, NaN], []], 100, measure);
    expect(p.x(0)).toBe(p.left);
    expect(p.x(2)).toBeCloseTo(p.right);
    expect(p.y(0)).toBe(p.bottom);
    expect(p.y(100)).toBeCloseTo(p.top);
    expect(p.y(50)).toBeCloseTo((p.top + p.bottom) / 2);
    expect(p.indexAt(p.x(1) + 3)).toBe(1);
    expect(p.indexAt(p.left - 200)).toBeNull();
    expect(p.indexAt(p.right + 200)).toBeNull();
  });

  it('splits a series at its missing samples', () => {
    expect(finiteRuns([1, NaN, NaN, 2, 3, Infinity, 4]).map((r) => r.map((s) => s.i))).toEqual([
      [0],
      [3, 4],
      [6],
    ]);
    expect(finiteRuns([NaN])).toEqual([]);
  });
});
