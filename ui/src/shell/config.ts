import type {
  DisksConfig,
  HeatbarConfig,
  LanguageConfig,
  NavbarConfig,
  PerformanceConfig,
  ProcessesConfig,
  SensorsConfig,
} from '../contract';
import type { SettingsWriteOf } from './commands';

// The page-side default object of each settings section (the records are in the contract).
// The defaults are what a page shows until the first `get_configs` answer arrives, and for good
// if that read fails; in places they differ from the defaults of a new settings file.

export const processesDefaults: ProcessesConfig = {
  processes_update_time: 2000,
  processes_body_background_color: '#ffffff',
  processes_body_color: '#000000',
  processes_head_background_color: '#252526',
  processes_head_color: '#ffffff',
  processes_table_values: ['user', 'pid', 'ppid', 'name', 'state', 'memory', 'cpu_usage'],
};

export const performanceDefaults: PerformanceConfig = {
  performance_update_time: 1000,
  performance_sidebar_background_color: '#333',
  performance_sidebar_color: '#ffffff',
  performance_sidebar_selected_color: '#ffffff',
  performance_background_color: '#2B2B2B',
  performance_title_color: '#ffffff',
  performance_label_color: '#6d6d6d',
  performance_value_color: '#fff',
  performance_graph_color: '#09ffff',
  performance_sec_graph_color: '#ff6384',
};

export const sensorsDefaults: SensorsConfig = {
  sensors_update_time: 2000,
  sensors_background_color: '#333',
  sensors_foreground_color: '#fff',
  sensors_boxes_background_color: '#2B2B2B',
  sensors_boxes_foreground_color: '#6d6d6d',
  sensors_battery_background_color: '#1E1E1E',
  sensors_battery_frame_color: '#FFFFFF',
  sensors_boxes_title_foreground_color: '#9A9A9A',
};

export const disksDefaults: DisksConfig = {
  disks_update_time: 5000,
  disks_background_color: '#2b2b2b',
  disks_boxes_background_color: '#3a3a3a',
  disks_name_foreground_color: '#ffffff',
  disks_size_foreground_color: '#cccccc',
  disks_partition_background_color: '#4a4a4a',
  disks_partition_usage_background_color: '#2b2b2b',
  disks_partition_name_foreground_color: '#61dafb',
  disks_partition_type_foreground_color: '#a3be8c',
  disks_partition_usage_foreground_color: '#ffcb6b',
};

export const navbarDefaults: NavbarConfig = {
  navbar_background_color: '#222222',
  navbar_buttons_background_color: '#f3eae8',
  navbar_buttons_foreground_color: '#212830',
  navbar_search_background_color: '#f3eae8',
  navbar_search_foreground_color: '#212830',
};

export const heatbarDefaults: HeatbarConfig = {
  heatbar_color_one: '#00FF00',
  heatbar_color_two: '#33FF00',
  heatbar_color_three: '#66FF00',
  heatbar_color_four: '#99FF00',
  heatbar_color_five: '#CCFF00',
  heatbar_color_six: '#FFFF00',
  heatbar_color_seven: '#FFCC00',
  heatbar_color_eight: '#FF9900',
  heatbar_color_nine: '#FF6600',
  heatbar_color_ten: '#FF0000',
};

/** Each section: its record type, and the command that writes it. */
export interface SectionConfigs {
  processes: ProcessesConfig;
  performance: PerformanceConfig;
  sensors: SensorsConfig;
  disks: DisksConfig;
  navbar: NavbarConfig;
  heatbar: HeatbarConfig;
  language: LanguageConfig;
}

export type SectionName = keyof SectionConfigs;

/** The command that writes each section: the one whose `configs` is the section's record. */
export const writeCommands = {
  processes: 'set_processes_configs',
  performance: 'set_performance_configs',
  sensors: 'set_sensors_configs',
  disks: 'set_disks_configs',
  navbar: 'set_navbar_configs',
  heatbar: 'set_heatbar_configs',
  language: 'set_language_config',
} as const satisfies { [S in SectionName]: SettingsWriteOf<SectionConfigs[S]> };
