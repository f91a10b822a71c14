import { describe, expect, it } from 'vitest';
import { batteryLines, fillHeightPercent, frameColor } from './battery';
import { orderChips } from './chips';
import { heatBarSegments } from './heatBar';
import type { BatteryData, HwMonData } from '../../contract';

describe('heatBarSegments', () => {
  const full = (n: number) => Array.from({ length: n }, (_, i) => ({ band: i + 1, width: 10 }));
  it.each([
    ['45 of 100: four full bands and half the fifth', 45, 100, [...full(4), { band: 5, width: 5 }]],
    [
      '45 without a critical value is measured against 100',
      45,
      null,
      [...full(4), { band: 5, width: 5 }],
    ],
    ['a critical value of 0 also means 100', 45, 0, [...full(4), { band: 5, width: 5 }]],
    ['105 of 100 fills all ten bands', 105, 100, full(10)],
    ['37.5 of 75 fills exactly five bands', 37.5, 75, full(5)],
    ['a negative reading leaves the bar empty', -3, 100, []],
    ['0 leaves the bar empty', 0, 90, []],
  ])('%s', (_name, value, critical, expected) => {
    expect(heatBarSegments(value, critical)).toEqual(expected);
  });

  it('draws no segment for a reading that is not a number', () => {
    expect(heatBarSegments(Number.NaN, 100)).toEqual([]);
  });
});

describe('orderChips', () => {
  const chip = (name: string, count: number): HwMonData => ({
    name,
    sensors: Array.from({ length: count }, (_, i) => ({
      name: `temp${i + 1}`,
      value: 40,
      critical: null,
    })),
  });

  it('puts most sensors first, drops empty chips and keeps the answer order between equals', () => {
    const answer = [
      chip('a', 1),
      chip('b', 5),
      chip('empty', 0),
      chip('c', 3),
      chip('d', 3),
      chip('e', 5),
    ];
    expect(orderChips(answer).map((c) => c.name)).toEqual(['b', 'e', 'c', 'd', 'a']);
  });
});

describe('batteryLines', () => {
  const battery: BatteryData = {
    percentage: 80,
    model: 'DELL 5XJ28',
    state: 'Discharging',
    cycle_count: 12,
    energy: 41,
    time_to_full: null,
    technology: 'LithiumIon',
    time_to_empty: 90,
    temperature: 31,
    state_of_health: 97,
  };
  const fields = (b: Partial<BatteryData>) =>
    batteryLines({ ...battery, ...b }).map((l) => l.field);

  it.each([
    ['0', { cycle_count: 0 }, 'cycle_count'],
    ['null', { model: null }, 'model'],
    ['empty', { technology: '' }, 'technology'],
    ['missing', { temperature: undefined }, 'temperature'],
  ])('leaves out a field that is %s', (_name, change, field) => {
    expect(fields(battery)).toContain(field);
    expect(fields(change as Partial<BatteryData>)).not.toContain(field);
  });

  it('lists the lines in display order with their suffixes', () => {
    expect(batteryLines(battery).map((l) => [l.label, l.value, l.suffix])).toEqual([
      ['battery.percentage', 80, '%'],
      ['battery.model', 'DELL 5XJ28', ''],
      ['battery.state', 'Discharging', ''],
      ['battery.cycle_count', 12, ''],
      ['battery.energy', 41, ' Wh'],
      ['battery.technology', 'LithiumIon', ''],
      ['battery.time_to_empty', 90, 'minutes'],
      ['battery.temperature', 31, ' °C'],
      ['battery.state_of_health', 97, '%'],
    ]);
  });
});

describe('battery drawing', () => {
  it.each([
    [100, 94],
    [50, 47],
    [0, 0],
    [130, 94],
    [-5, 0],
  ])('fills %s%% as %s%% of the inner height', (percentage, height) => {
    expect(fillHeightPercent(percentage)).toBe(height);
  });

  it.each([
    ['#FFFFFF', '#FFFFFFCC'],
    ['#fff', '#ffffffCC'],
    ['white', 'white'],
  ])('draws the frame %s as %s', (color, expected) => {
    expect(frameColor(color)).toBe(expected);
  });
});
