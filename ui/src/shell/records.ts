// The answer records that more than one page reads. A record only one page reads lives in that
// page's folder (records.ts or types.ts).

/** The answer of `get_total_usages` (or null): whole numbers as texts, without a unit. */
export interface TotalUsage {
  /** Memory in use, in percent. */
  memory: string | null;
  /** Processor busy time over one second, in percent. */
  cpu: string | null;
  /** The number of processes. */
  processes: string | null;
}

/** One partition of a `Disk`; the five file-system fields are null when nothing is mounted. */
export interface Partition {
  name: string;
  /** Bytes. */
  size: number;
  available_space: number | null;
  total_space: number | null;
  used_space: number | null;
  file_system: string | null;
  mount_point: string | null;
}

/** One disk of the `get_disks` answer. */
export interface Disk {
  name: string;
  /** Bytes. */
  size: number;
  partitions: Partition[];
  /** Kibibytes per second with one decimal, no unit ("12.5"). */
  read_speed: string;
  write_speed: string;
  /** Bytes since boot. */
  total_read: number;
  total_write: number;
}
