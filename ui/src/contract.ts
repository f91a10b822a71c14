// The contract with the native side: the records its commands take and answer, as the page
// reads them. The command map (`shell/commands.ts`) and the pages both take these types from
// here; a record's meaning is documented once, beside its fields.

// Settings: the sections of the settings record, and the whole record `get_configs` answers.

export interface ProcessesConfig {
  processes_update_time: number;
  processes_body_background_color: string;
  processes_body_color: string;
  processes_head_background_color: string;
  processes_head_color: string;
  processes_table_values: string[];
}

export interface PerformanceConfig {
  performance_update_time: number;
  performance_sidebar_background_color: string;
  performance_sidebar_color: string;
  performance_sidebar_selected_color: string;
  performance_background_color: string;
  performance_title_color: string;
  performance_label_color: string;
  performance_value_color: string;
  performance_graph_color: string;
  performance_sec_graph_color: string;
}

export interface SensorsConfig {
  sensors_update_time: number;
  sensors_background_color: string;
  sensors_foreground_color: string;
  sensors_boxes_background_color: string;
  sensors_boxes_foreground_color: string;
  sensors_battery_background_color: string;
  sensors_battery_frame_color: string;
  sensors_boxes_title_foreground_color: string;
}

export interface DisksConfig {
  disks_update_time: number;
  disks_background_color: string;
  disks_boxes_background_color: string;
  disks_name_foreground_color: string;
  disks_size_foreground_color: string;
  disks_partition_background_color: string;
  disks_partition_usage_background_color: string;
  disks_partition_name_foreground_color: string;
  disks_partition_type_foreground_color: string;
  disks_partition_usage_foreground_color: string;
}

export interface NavbarConfig {
  navbar_background_color: string;
  navbar_buttons_background_color: string;
  navbar_buttons_foreground_color: string;
  navbar_search_background_color: string;
  navbar_search_foreground_color: string;
}

export interface HeatbarConfig {
  heatbar_color_one: string;
  heatbar_color_two: string;
  heatbar_color_three: string;
  heatbar_color_four: string;
  heatbar_color_five: string;
  heatbar_color_six: string;
  heatbar_color_seven: string;
  heatbar_color_eight: string;
  heatbar_color_nine: string;
  heatbar_color_ten: string;
}

export interface LanguageConfig {
  language: string;
}

/** The whole record `get_configs` answers: fifty keys, flat. */
export type ConfigData = ProcessesConfig &
  PerformanceConfig &
  SensorsConfig &
  DisksConfig &
  NavbarConfig &
  HeatbarConfig &
  LanguageConfig;

// Totals, disks and partitions (read by more than one page).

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

// Processes: the table rows, the signals, one process's details.

/**
 * One row of `get_processes`, kept exactly as the native side sent it: the texts of the table's
 * columns, and `start_ticks`, when the kernel started the process (clock ticks after boot, a
 * number, or null), which the page sends back with every signal and details request.
 */
export type ProcessRow = Readonly<Record<string, unknown>>;

/** An app of `get_process_groups`: a desktop, Flatpak or snap app and its processes. */
export interface AppGroup {
  id: string;
  /** The desktop file's name, else the app id. */
  name: string;
  /** An icon name of the desktop's icon theme, or null when no desktop file gives one. */
  icon: string | null;
  kind: 'desktop' | 'flatpak' | 'snap';
  pids: number[];
}

/** A system service or a user manager's service of `get_process_groups`. */
export interface ServiceGroup {
  unit: string;
  description: string | null;
  scope: 'system' | 'user';
  pids: number[];
}

/** The answer of `get_process_groups`: every pid of the instant once, in an app, a service or
 * `other`. */
export interface ProcessGroups {
  apps: AppGroup[];
  services: ServiceGroup[];
  other: number[];
}

/** The signals `signal_process` sends, by name. */
export type SignalName = 'term' | 'kill' | 'stop' | 'cont' | 'hup' | 'int';

/** The answer of `get_process_details`; a field the reading user may not see is null. */
export interface ProcessDetails {
  pid: string;
  /** The kernel's full name of the process (not cut to 15 bytes, not only its first word). */
  name: string;
  /** The arguments joined by spaces; null for kernel threads and unreadable processes. */
  command_line: string | null;
  executable: string | null;
  /** Milliseconds since the Unix epoch, from the boot time: it moves when the clock is set. */
  start_time: number | null;
  /** Clock ticks after boot, as the kernel counts them: it never moves, and with the pid it
   * names one process. */
  start_ticks: number | null;
  elapsed_seconds: number | null;
  threads: number | null;
  nice: number | null;
  priority: number | null;
  /** The control group path ("/user.slice/user-1000.slice/session-2.scope"). */
  cgroup: string | null;
  /** The systemd unit and slice the control group belongs to. */
  unit: string | null;
  slice: string | null;
  open_files: number | null;
  working_directory: string | null;
}

// Processor, memory, graphics card, network. Every field may be null (the native side sends
// null for what it could not read).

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

/** One process's use of one graphics card (the `get_gpu_processes` answer is a list of these). */
export interface GpuProcess {
  pid: number;
  /** The card as `get_gpu_informations` names it. */
  card: string;
  /** Percent of the interval since the previous call, engines summed; null when the driver gives
   * no busy counters or on the first call. */
  busy: number | null;
  /** Percent per engine ("gfx", "render", "sm", …); empty when unknown. */
  engines: Record<string, number>;
  /** Bytes of the card's memory; null when the driver does not tell. */
  memory: number | null;
}

export interface NetworkRecord {
  interface: string;
  upload: string | null;
  download: string | null;
  total_upload: number | null;
  total_download: number | null;
}

// Sensors and batteries.

export interface SensorData {
  name: string;
  /** Degrees Celsius. */
  value: number;
  /** Degrees Celsius, or null when the chip gives none. */
  critical: number | null;
}

export interface HwMonData {
  name: string;
  sensors: SensorData[];
}

export interface BatteryData {
  percentage: number;
  model: string | null;
  state: string;
  cycle_count: number | null;
  energy: number;
  time_to_full: number | null;
  technology: string;
  time_to_empty: number | null;
  temperature: number | null;
  state_of_health: number;
}

// The recorded history. Times are milliseconds since the Unix epoch (UTC); the page shows them
// in the desktop's local time zone.

/** Who writes the history: this window, the `quorvane-recorder` user service, or nobody. */
export type HistoryRecorder = 'window' | 'service' | 'none';

/** The answer of `get_history_span`. */
export interface HistorySpan {
  /** The oldest and newest sample, or null when nothing is recorded yet. */
  oldest: number | null;
  newest: number | null;
  /** The sampling period of full-resolution samples (2000). */
  period_ms: number;
  recorder: HistoryRecorder;
  /**
   * The series that `get_history` can answer, by name: "cpu", "cpu/<n>" (one processor),
   * "memory/used", "memory/available", "memory/cached", "swap/used", "disk/<device>/read",
   * "disk/<device>/write", "net/<interface>/down", "net/<interface>/up", "gpu/utilization",
   * "gpu/memory_used", "gpu/temperature", "sensors/hottest".
   */
  series: string[];
  /** Why there is no history (a read-only directory, say); null when the history works. */
  problem: string | null;
}

/** One reduced point: the mean, least and greatest value of the samples in its time bucket. */
export interface HistoryPoint {
  t: number;
  /** All three are null for a gap (the machine was off, or recording paused). */
  avg: number | null;
  min: number | null;
  max: number | null;
}

/** Units: processor and graphics-card shares in percent (0–100), memory in bytes, disks and
 * network in bytes per second, temperatures in degrees Celsius. */
export type HistoryUnit = 'percent' | 'bytes' | 'bytes_per_second' | 'celsius';

/** One series of the `get_history` answer, in the order they were asked for. */
export interface HistorySeries {
  name: string;
  unit: HistoryUnit;
  /** At most the `points` asked for, oldest first. */
  points: HistoryPoint[];
}

/** One of the busiest processes of a recorded sample. */
export interface HistoryProcess {
  /** 1 for the busiest by processor share, then down. */
  rank: number;
  pid: string;
  name: string;
  user: string;
  command: string;
  /** Percent of the whole machine's processor time (all processors together), as the process
   * table shows it. */
  cpu: number;
  /** Resident memory in bytes. */
  memory: number;
  /** Bytes per second. */
  read: number;
  write: number;
  /** Percent busy on graphics cards; absent from an older program's answer. */
  gpu?: number;
}

/**
 * What `get_processes_at` is asked: the sample nearest a time, or the sample of a window (a
 * graph's bucket, from its start to the next one's) where a series was highest.
 */
export type MomentQuery = { time: number } | { from: number; to: number; series: string };

/** The answer of `get_processes_at`: the sample it chose, and its busiest processes. */
export interface ProcessesAt {
  time: number;
  processes: HistoryProcess[];
}

// The connection: which machine the window shows, and how its connection stands (the
// `get_connection` answer). On the local machine `state` is "local" and every other field is null.

export type ConnectionState = 'local' | 'connecting' | 'connected' | 'lost' | 'failed';

export type ConnectionProblem =
  | 'unreachable'
  | 'auth'
  | 'host_key'
  | 'host_key_changed'
  | 'missing'
  | 'version'
  | 'timeout'
  | 'lost';

export interface Connection {
  /** The host as the user named it on the command line (`[user@]host[:port]`), or null. */
  host: string | null;
  state: ConnectionState;
  /** Why the last try failed, or null. */
  problem: ConnectionProblem | null;
  /** The failure in ssh's or the far end's own words, shown as they are. */
  detail: string | null;
  /** The command that installs quorvane-call on the host, when it is missing there. */
  install_command: string | null;
  /** The version of the program serving on the host, once connected. */
  remote_version: string | null;
}
