// Which recorded series the big graph of each performance view draws.
/** What the view's past graph asks for: one or two series, the first drawn in the main colour. */
export interface ViewSeries {
  /** The series names for `get_history`, primary first. */
  names: string[];
  /** The translation keys of the series' labels, in the same order. */
  labels: string[];
  /** The top of the vertical axis, when fixed (100 for shares in percent). */
  max?: number;
}

/**
 * The series of the view with key `view` ("CPU", "Memory", "GPU", "Wi-Fi", "Ethernet", or a disk
 * name); `networkInterface` is the interface a network view follows. Null when there is nothing
 * to ask for: a network view that follows no interface.
 */
export function seriesForView(view: string, networkInterface = ''): ViewSeries | null {
  switch (view) {
    case 'CPU':
      return { names: ['cpu'], labels: ['performance.usage'], max: 100 };
    case 'Memory':
      return { names: ['memory/used'], labels: ['performance.memory_used'] };
    case 'GPU':
      return { names: ['gpu/utilization'], labels: ['performance.usage'], max: 100 };
    case 'Wi-Fi':
    case 'Ethernet':
      if (networkInterface === '') return null;
      return {
        names: [`net/${networkInterface}/down`, `net/${networkInterface}/up`],
        labels: ['network.download', 'network.upload'],
      };
    default:
      return {
        names: [`disk/${view}/read`, `disk/${view}/write`],
        labels: ['history.disk_read', 'history.disk_write'],
      };
  }
}

/**
 * The names of `wanted` that the history has (the `series` of `get_history_span`), in order. A
 * view whose first series is not recorded (a disk added since, a machine without a graphics
 * card) has nothing to draw.
 */
export function recordedSeries(wanted: ViewSeries, recorded: readonly string[]): string[] {
  const known = new Set(recorded);
  if (!known.has(wanted.names[0])) return [];
  return wanted.names.filter((name) => known.has(name));
}
