import type { SectionName } from '../../shell/config';

/** One line of a card: an update-time field, a colour field, a sub-heading or the column boxes. */
export type CardEntry =
  | { kind: 'time'; setting: string }
  | { kind: 'color'; setting: string }
  | { kind: 'subheading'; text: string; rule: boolean }
  | { kind: 'columns' };

export interface CardSpec {
  section: Exclude<SectionName, 'language'>;
  title: string;
  entries: CardEntry[];
}

const time = (setting: string): CardEntry => ({ kind: 'time', setting });
const colors = (...settings: string[]): CardEntry[] =>
  settings.map((setting) => ({ kind: 'color', setting }));

/** The six cards in page order, with their fields in order. */
export const CARDS: CardSpec[] = [
  {
    section: 'processes',
    title: 'processes_config.title',
    entries: [
      time('processes_update_time'),
      ...colors(
        'processes_body_background_color',
        'processes_body_color',
        'processes_head_background_color',
        'processes_head_color',
      ),
      { kind: 'subheading', text: 'processes_config.table_values', rule: false },
      { kind: 'columns' },
    ],
  },
  {
    section: 'performance',
    title: 'performance_config.title',
    entries: [
      time('performance_update_time'),
      { kind: 'subheading', text: 'performance_config.sidebar', rule: true },
      ...colors(
        'performance_sidebar_background_color',
        'performance_sidebar_color',
        'performance_sidebar_selected_color',
      ),
      { kind: 'subheading', text: 'performance_config.content', rule: true },
      ...colors(
        'performance_background_color',
        'performance_label_color',
        'performance_value_color',
        'performance_title_color',
        'performance_graph_color',
        'performance_sec_graph_color',
      ),
    ],
  },
  {
    section: 'sensors',
    title: 'sensors_config.title',
    entries: [
      time('sensors_update_time'),
      ...colors(
        'sensors_background_color',
        'sensors_foreground_color',
        'sensors_boxes_background_color',
        'sensors_boxes_foreground_color',
        'sensors_boxes_title_foreground_color',
        'sensors_battery_background_color',
        'sensors_battery_frame_color',
      ),
    ],
  },
  {
    section: 'disks',
    title: 'disks_config.title',
    entries: [
      time('disks_update_time'),
      ...colors(
        'disks_background_color',
        'disks_boxes_background_color',
        'disks_name_foreground_color',
        'disks_size_foreground_color',
        'disks_partition_background_color',
        'disks_partition_usage_background_color',
        'disks_partition_name_foreground_color',
        'disks_partition_type_foreground_color',
        'disks_partition_usage_foreground_color',
      ),
    ],
  },
  {
    section: 'heatbar',
    title: 'heatbar_config.title',
    entries: colors(
      'heatbar_color_one',
      'heatbar_color_two',
      'heatbar_color_three',
      'heatbar_color_four',
      'heatbar_color_five',
      'heatbar_color_six',
      'heatbar_color_seven',
      'heatbar_color_eight',
      'heatbar_color_nine',
      'heatbar_color_ten',
    ),
  },
  {
    section: 'navbar',
    title: 'navbar_config.title',
    entries: colors(
      'navbar_background_color',
      'navbar_buttons_background_color',
      'navbar_buttons_foreground_color',
      'navbar_search_background_color',
      'navbar_search_foreground_color',
    ),
  },
];

/** The process-table fields of the column boxes: the left column, then the right. */
export const COLUMN_FIELDS: [string[], string[]] = [
  ['user', 'pid', 'ppid', 'name', 'state', 'memory'],
  [
    'cpu_usage',
    'read_disk_usage',
    'write_disk_usage',
    'read_disk_speed',
    'write_disk_speed',
    'gpu_usage',
    'gpu_memory',
  ],
];

/** The languages of the selector, in order: value and shown text. */
export const LANGUAGES: [string, string][] = [
  ['en', 'English'],
  ['es', 'Español'],
  ['fr', 'Français'],
  ['de', 'Deutsch'],
  ['uk', 'Українська'],
  ['pl', 'Polski'],
  ['ar', 'العربية'],
  ['ru', 'Русский'],
];
