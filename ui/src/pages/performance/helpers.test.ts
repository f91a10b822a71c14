import { describe, expect, it } from 'vitest';
import { clockLabel, labelsThrough, nextLabels } from './clock';
import { updateDiskHistories, NO_DISKS, type DiskHistories } from './diskHistory';
import { appendBounded, decimalOrZero, leadingInteger } from './history';
import { pickInterface, sampleFor } from './network';
import type { DiskRecord } from './records';
import type { NetworkRecord } from '../../contract';

const disk = (name: string, read: string | null, write: string | null, total = 0): DiskRecord => ({
  name,
  read_speed: read,
  write_speed: write,
  total_read: total,
  total_write: total * 2,
});

describe('disk histories', () => {
  it("starts a first-seen disk from one 0 sample and takes the answer's totals", () => {
    const h = updateDiskHistories(NO_DISKS, [disk('sda', '12.5', '3.0', 512)]);
    expect(h.get('sda')).toEqual({
      readHistory: [0, 12.5],
      writeHistory: [0, 3],
      total_read: 512,
      total_write: 1024,
    });
  });

  it('keeps the last 100 samples', () => {
    let h: DiskHistories = NO_DISKS;
    for (let i = 1; i <= 150; i++) h = updateDiskHistories(h, [disk('nvme0n1', String(i), '0.0')]);
    const read = h.get('nvme0n1')!.readHistory;
    expect(read).toHaveLength(100);
    expect(read[0]).toBe(51);
    expect(read[99]).toBe(150);
  });

  it("holds exactly the answer's disks in its order, and restarts a disk that vanished", () => {
    let h = updateDiskHistories(NO_DISKS, [disk('sda', '1', '1'), disk('sdb', '2', '2')]);
    h = updateDiskHistories(h, [disk('sdb', '4', '4')]);
    expect([...h.keys()]).toEqual(['sdb']);
    h = updateDiskHistories(h, [disk('sda', '7', '8'), disk('sdb', '5', '5')]);
    expect([...h.keys()]).toEqual(['sda', 'sdb']);
    expect(h.get('sda')!.readHistory).toEqual([0, 7]);
    expect(h.get('sdb')!.readHistory).toEqual([0, 2, 4, 5]);
  });

  it("leaves out an eMMC chip's boot and replay-protected areas, not the chip or its partitions", () => {
    const names = [
      'mmcblk0',
      'mmcblk0boot0',
      'mmcblk0boot1',
      'mmcblk0rpmb',
      'mmcblk0p1',
      'mmcblk1',
      'mmcblk12boot0',
      'loop0',
      'sda',
    ];
    const h = updateDiskHistories(
      NO_DISKS,
      names.map((n) => disk(n, '1', '1')),
    );
    expect([...h.keys()]).toEqual(['mmcblk0', 'mmcblk0p1', 'mmcblk1', 'loop0', 'sda']);
  });

  it('reads speeds that are not numbers as 0', () => {
    const h = updateDiskHistories(NO_DISKS, [disk('sda', 'fast', null)]);
    expect(h.get('sda')!.readHistory).toEqual([0, 0]);
    expect(h.get('sda')!.writeHistory).toEqual([0, 0]);
  });
});

describe('history helpers', () => {
  it.each([
    [[], 1, 3, [1]],
    [[1, 2], 3, 3, [1, 2, 3]],
    [[1, 2, 3], 4, 3, [2, 3, 4]],
    [[1, 2, 3, 4, 5], 6, 3, [4, 5, 6]],
  ])('appendBounded(%j, %d, %d)', (list, value, limit, want) => {
    expect(appendBounded(list, value, limit)).toEqual(want);
  });

  it.each([
    ['45 %', 45],
    ['7%', 7],
    ['0', 0],
    ['100', 100],
    ['N/A', Number.NaN],
    [' 5 %', Number.NaN],
    ['', Number.NaN],
    [null, Number.NaN],
  ])('leading integer of %j is %d', (text, want) => {
    expect(leadingInteger(text)).toBe(want);
  });

  it.each([
    ['12.5', 12.5],
    ['1234567', 1234567],
    [42, 42],
    ['', 0],
    ['12.5abc', 0],
    [null, 0],
    ['NaN', 0],
  ])('decimal %j reads as %d', (value, want) => {
    expect(decimalOrZero(value)).toBe(want);
  });
});

describe('graph clock labels', () => {
  it.each([
    [1000, ['0s', '1s', '2s', '3s']],
    [1500, ['0s', '1.5s', '3s', '4.5s']],
    [2000, ['0s', '2s', '4s', '6s']],
  ])('at %d ms', (period, want) => {
    expect([0, 1, 2, 3].map((t) => clockLabel(t, period))).toEqual(want);
  });

  it('keeps 20 labels, so after 40 s at 2000 ms the first reads 2s', () => {
    let labels: string[] = [];
    for (let tick = 0; tick <= 20; tick++) labels = nextLabels(labels, tick, 2000);
    expect(labels).toHaveLength(20);
    expect(labels[0]).toBe('2s');
    expect(labels[19]).toBe('40s');
  });

  it.each([
    // last tick, tick, labels added
    [3, 4, ['4s']],
    [3, 3, ['3s']], // a step for the same tick
    [3, 6, ['4s', '5s', '6s']], // a clock that jumped after a hidden window
    [3, 100, Array.from({ length: 20 }, (_, i) => `${81 + i}s`)],
  ])('from tick %d to %d adds %j', (last, tick, added) => {
    const before = ['2s', '3s'];
    const want = [...before, ...added].slice(-20);
    expect(labelsThrough(before, last, tick, 1000)).toEqual(want);
  });
});

describe('network interface pick', () => {
  it.each([
    [['lo', 'enp3s0', 'wlp2s0'], 'wlp2s0', 'enp3s0'],
    [['eth0', 'enp3s0', 'wlan0', 'wlp1s0'], 'wlan0', 'eth0'],
    [['lo', 'docker0', 'et0'], '', ''],
    [['en'], '', 'en'],
    [[], '', ''],
  ])('%j picks Wi-Fi %j and Ethernet %j', (list, wifi, ethernet) => {
    expect(pickInterface(list, 'wifi')).toBe(wifi);
    expect(pickInterface(list, 'ethernet')).toBe(ethernet);
  });

  const answer: NetworkRecord[] = [
    {
      interface: 'enp3s0',
      download: '1234567',
      upload: '10',
      total_download: 900,
      total_upload: 800,
    },
  ];
  it("takes the interface's speeds and totals, zeros when it is absent", () => {
    expect(sampleFor(answer, 'enp3s0')).toEqual({
      download: 1234567,
      upload: 10,
      total_download: 900,
      total_upload: 800,
    });
    expect(sampleFor(answer, 'wlp2s0')).toEqual({
      download: 0,
      upload: 0,
      total_download: 0,
      total_upload: 0,
    });
    expect(sampleFor(answer, '')).toEqual({
      download: 0,
      upload: 0,
      total_download: 0,
      total_upload: 0,
    });
  });
});
