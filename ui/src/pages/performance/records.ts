// This page's own view of the native side's records: the disk figures it keeps, the
// placeholders shown before (or instead of) an answer. Every field may be null (the native side
// sends null for what it could not read).
import type { CpuInformations, GpuInformations } from '../../contract';

export interface DiskRecord {
  name: string;
  read_speed: string | null;
  write_speed: string | null;
  total_read: number | null;
  total_write: number | null;
}

/** What the CPU view shows until the first answer. */
export const CPU_PLACEHOLDER: CpuInformations = {
  name: 'Fetching CPU data...',
  cores: 0,
  threads: 0,
  socket: 0,
  usage: 0,
  current_speed: 0,
  base_speed: 0,
  max_speed: 0,
  virtualization: 'enabled',
  uptime: 'N/a',
  temperature: '0 C',
};

/** The GPU record used when the GPU call fails or answers nothing. */
export const GPU_PLACEHOLDER: GpuInformations = {
  name: 'No GPU detected',
  driver_version: 'N/A',
  memory_total: 'N/A',
  memory_used: 'N/A',
  memory_free: 'N/A',
  temperature: 'N/A',
  clock_speed: 'N/A',
  wattage: 'N/A',
  fan_speed: 'N/A',
  performance_state: 'N/A',
  utilization: '0',
};

/** True for a JSON object (a record), false for null, arrays and plain values. */
export function isRecord<T>(value: T): value is T & Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
