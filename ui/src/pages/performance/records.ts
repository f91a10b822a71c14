// The records this page reads from the native side, with the fields it uses. Every field may
// be null (the native side sends null for what it could not read).

export interface CpuInformations {
  name: string | null;
  socket: string | number | null;
  cores: string | number | null;
  threads: string | number | null;
  usage: number | null;
  current_speed: string | number | null;
  base_speed: string | number | null;
  max_speed: string | number | null;
  virtualization: string | null;
  uptime: string | null;
  temperature: string | null;
}

export interface Memory {
  total: number | null;
  free: number | null;
  available: number | null;
  cached: number | null;
  active: number | null;
  swap_total: number | null;
  swap_cache: number | null;
}

export interface GpuInformations {
  name: string | null;
  driver_version: string | null;
  memory_total: string | null;
  memory_used: string | null;
  memory_free: string | null;
  temperature: string | null;
  utilization: string | null;
  clock_speed: string | null;
  wattage: string | null;
  fan_speed: string | null;
  performance_state: string | null;
}

export interface NetworkRecord {
  interface: string;
  upload: string | null;
  download: string | null;
  total_upload: number | null;
  total_download: number | null;
}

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
