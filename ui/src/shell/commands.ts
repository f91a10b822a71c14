// Every command of the native side's command table: its arguments and its answer. `callCommand`
// and `usePolling` take their types from here, so a command name that is not in the table, wrong
// arguments or a wrong answer type fail the type check.
//
// A command without an `args` entry takes no arguments.
import type {
  BatteryData,
  ConfigData,
  Connection,
  CpuInformations,
  Disk,
  DisksConfig,
  GpuInformations,
  GpuProcess,
  HeatbarConfig,
  HistorySeries,
  HistorySpan,
  HwMonData,
  LanguageConfig,
  Memory,
  MomentQuery,
  NavbarConfig,
  NetworkRecord,
  PerformanceConfig,
  ProcessDetails,
  ProcessesAt,
  ProcessesConfig,
  ProcessGroups,
  ProcessRow,
  SensorsConfig,
  SignalName,
  TotalUsage,
} from '../contract';

export interface Commands {
  // Settings: each write takes its section's keys from `configs` and ignores the others.
  get_configs: { answer: ConfigData };
  set_processes_configs: { args: { configs: ProcessesConfig }; answer: null };
  set_performance_configs: { args: { configs: PerformanceConfig }; answer: null };
  set_sensors_configs: { args: { configs: SensorsConfig }; answer: null };
  set_disks_configs: { args: { configs: DisksConfig }; answer: null };
  set_navbar_configs: { args: { configs: NavbarConfig }; answer: null };
  set_heatbar_configs: { args: { configs: HeatbarConfig }; answer: null };
  set_language_config: { args: { configs: LanguageConfig }; answer: null };
  set_default_config: { answer: null };
  // Memory, total usages, processes.
  get_mem_info: { answer: Memory };
  get_total_usages: { answer: TotalUsage | null };
  get_processes: { answer: ProcessRow[] };
  /** `process`: a row as `get_processes` sent it; its `pid` and `start_ticks` are used. */
  kill_process: { args: { process: ProcessRow }; answer: null };
  /** `start_ticks` (as the row gave it): a pid that now names another process is refused with
   * "No process found with PID …"; without it (or null) whichever process holds the pid. */
  signal_process: {
    args: { pid: string; signal: SignalName; start_ticks?: number | null };
    answer: null;
  };
  /** Which app or service each process of the instant belongs to. */
  get_process_groups: { answer: ProcessGroups };
  get_process_details: {
    args: { pid: string; start_ticks?: number | null };
    answer: ProcessDetails;
  };
  // Processor, sensors, batteries.
  get_cpu_informations: { answer: CpuInformations | null };
  get_sensors: { answer: HwMonData[] };
  get_batteries: { answer: BatteryData[] };
  // Graphics card, disks, network.
  get_gpu_informations: { answer: GpuInformations | null };
  /** The processes using a graphics card now; busy over the interval since the previous call. */
  get_gpu_processes: { answer: GpuProcess[] };
  get_disks: { answer: Disk[] };
  get_network: { answer: NetworkRecord[] };
  get_interfaces: { answer: string[] };
  // The recorded history. Times are milliseconds since the Unix epoch; `points` is at most 1000.
  get_history_span: { answer: HistorySpan };
  get_history: {
    args: { series: string[]; from: number; to: number; points: number };
    answer: HistorySeries[];
  };
  get_processes_at: { args: MomentQuery; answer: ProcessesAt };
  /** Asks for a file with the desktop's save dialog and writes the range there as CSV: answers
   * the path written, or null when the user cancelled. Only the window has it. */
  export_history: {
    // The save dialog's title and buttons, in the page's language.
    args: { from: number; to: number; title: string; accept: string; cancel: string };
    answer: string | null;
  };
  /** Which machine the window shows and how its connection stands; answered by the window. */
  get_connection: { answer: Connection };
  /** Several reads (get_ commands) in one message: one entry per command, in the order asked,
   * each `{ok: answer}` or `{error: text}` as the command answers alone (see batch.ts). */
  batch: { args: { commands: BatchCommand[] }; answer: BatchEntry[] };
}

/** One command of a batch: its name and its arguments beside it, as in a lone message. */
export type BatchCommand = { cmd: CommandName } & Record<string, unknown>;
/** One answer of a batch. */
export type BatchEntry = { ok: unknown } | { error: unknown };

export type CommandName = keyof Commands;

/** What command `K` answers. */
export type CommandAnswer<K extends CommandName> = Commands[K]['answer'];

/** The commands that take no arguments: the ones a page can poll. */
export type NoArgsCommand = {
  [K in CommandName]: Commands[K] extends { args: unknown } ? never : K;
}[CommandName];

/** The commands that take arguments. */
export type ArgsCommand = Exclude<CommandName, NoArgsCommand>;

/** The arguments object of command `K`. */
export type CommandArgs<K extends ArgsCommand> = Commands[K] extends {
  args: infer A extends object;
}
  ? A
  : never;

type ConfigsOf<A> = A extends { configs: infer C } ? C : never;

/** The settings-writing commands, and the section record each takes as `configs`. */
export type SettingsWrites = {
  [K in ArgsCommand as [ConfigsOf<CommandArgs<K>>] extends [never] ? never : K]: ConfigsOf<
    CommandArgs<K>
  >;
};
export type SettingsWriteName = keyof SettingsWrites;

/** The settings-writing command whose `configs` is the section record `C`. */
export type SettingsWriteOf<C> = {
  [K in SettingsWriteName]: [C] extends [SettingsWrites[K]] ? K : never;
}[SettingsWriteName];
