import { describe, expect, it } from 'vitest';
import type { Partition } from '../../contract';
import { partitionItems, usedPercent } from './partition';

const GB = 1e9;
const mounted: Partition = {
  name: 'sda1',
  size: 100.2 * GB,
  available_space: 60 * GB,
  used_space: 40 * GB,
  total_space: 100 * GB,
  mount_point: '/',
  file_system: 'ext4',
};

describe('partition bar items', () => {
  it.each<[string, Partial<Partition>, string[], number | null]>([
    [
      'mounted and used',
      {},
      ['name sda1', 'mount_point /', 'file_system ext4', 'usage 40 GB / 100 GB'],
      40,
    ],
    [
      'not mounted: the size instead of the usage',
      { used_space: null, total_space: null, mount_point: null, file_system: null },
      ['name sda1', 'size 100.2 GB'],
      null,
    ],
    [
      'nothing used on a known file system: no size, no usage',
      { used_space: 0 },
      ['name sda1', 'mount_point /', 'file_system ext4'],
      null,
    ],
    [
      'a total of 0 counts as unknown',
      { used_space: 0, total_space: 0 },
      ['name sda1', 'size 100.2 GB', 'mount_point /', 'file_system ext4'],
      null,
    ],
    [
      'empty mount point and file system texts',
      { mount_point: '', file_system: '' },
      ['name sda1', 'usage 40 GB / 100 GB'],
      40,
    ],
    [
      'usage over the total is held to a full bar',
      { used_space: 120 * GB },
      ['name sda1', 'mount_point /', 'file_system ext4', 'usage 120 GB / 100 GB'],
      100,
    ],
  ])('%s', (_name, change, items, percent) => {
    const p = { ...mounted, ...change };
    expect(partitionItems(p).map((i) => `${i.kind} ${i.text}`)).toEqual(items);
    expect(usedPercent(p)).toBe(percent);
  });
});
