// Process rows shaped like the native side's answer, for benchmarks: a realistic mix of users,
// names, states, units and null fields, reproducible from a seed.

const USERS = ['root', 'alice', 'messagebus', 'www-data', 'postgres', 'systemd-resolve'];
const NAMES = [
  'bash',
  'systemd',
  'kworker/0:1',
  'Xorg',
  'chromium',
  'node',
  'postgres',
  'sshd',
  'cron',
  'python3',
];
const STATES = ['Sleeping', 'Running', 'Idle', 'Disk sleep', 'Zombie'];

// A small linear congruential generator: the same seed gives the same rows.
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function memoryText(kib: number): string {
  if (kib > 1_000_000) return `${(kib / 1024 / 1024).toFixed(2)} Gb`;
  if (kib > 1000) return `${(kib / 1024).toFixed(2)} Mb`;
  return `${Math.round(kib)} Kb`;
}

function bytesText(bytes: number): string {
  if (bytes > 1024 ** 3) return `${(bytes / 1024 ** 3).toFixed(2)} Gb`;
  if (bytes > 1024 ** 2) return `${(bytes / 1024 ** 2).toFixed(2)} Mb`;
  if (bytes > 1024) return `${(bytes / 1024).toFixed(2)} Kb`;
  return `${bytes.toFixed(2)} B`;
}

export function processRows(count: number, seed: number): Record<string, string | null>[] {
  const next = random(seed);
  const rows: Record<string, string | null>[] = [];
  for (let i = 0; i < count; i++) {
    const pid = 1 + i * 3;
    const gone = next() < 0.02; // ended during sampling: no CPU share or speeds
    rows.push({
      pid: String(pid),
      name: `${NAMES[Math.floor(next() * NAMES.length)]}${i % 7 === 0 ? '' : `-${i}`}`,
      // A parent among the processes before it, so the rows make a tree as deep as a real one.
      ppid: i === 0 ? '0' : String(1 + 3 * Math.floor(next() * i)),
      state: STATES[Math.floor(next() * STATES.length)],
      user: USERS[Math.floor(next() * USERS.length)],
      memory: next() < 0.01 ? 'N/A' : memoryText(next() ** 3 * 2_000_000),
      cpu_usage: gone ? null : (next() ** 4 * 50).toFixed(2),
      read_disk_usage: bytesText(Math.floor(next() ** 3 * 5e9)),
      write_disk_usage: bytesText(Math.floor(next() ** 3 * 1e9)),
      read_disk_speed: gone ? null : `${(next() * 1000).toFixed(2)} B/s`,
      write_disk_speed: gone ? null : `${(next() * 3).toFixed(2)} Kb/s`,
    });
  }
  return rows;
}
