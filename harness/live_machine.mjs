// A working copy of a fixture machine whose counters move, so that the tour's pictures and the
// history the end-to-end tests record show what a running machine shows: processor load,
// per-process shares, disk and network speeds and an uptime that advance, where the fixture's
// frozen files would give flat zero graphs and processor shares of 0/0 (which the program
// reports as unknown).
//
//   const machine = liveMachine('tests/fixtures/machine-full');   // machine.root: the copy
//   ...
//   machine.stop();                                                // stops and deletes it
//
// Every STEP_MS the counters grow by a load that swings slowly with time. Files are replaced
// whole (written beside and renamed), so the program never reads half a file; only the files
// of a process are rewritten in place, as the kernel's own are, because the program keeps
// those open between its two samples and reads them again.
import {
  closeSync,
  cpSync,
  fstatSync,
  ftruncateSync,
  mkdtempSync,
  openSync,
  readFileSync,
  realpathSync,
  renameSync,
  rmSync,
  writeFileSync,
  writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const STEP_MS = 200;
const TICKS_PER_SECOND = 100; // USER_HZ: /proc/stat and /proc/<pid>/stat count in 1/100 s

// A load from 0.1 to 0.7 that swings slowly; `phase` shifts the swings of different counters.
const swing = (t, phase) => 0.4 + 0.3 * Math.sin(t / 4 + phase);

// Processes that work while the tour looks: pid, share of one processor at the top of the
// swing (together less than the machine's four processors are busy), bytes read and written
// per second.
const BUSY = [
  { pid: '2044', cpu: 0.35, read: 2e6, write: 4e5 },
  { pid: '2101', cpu: 0.15, read: 0, write: 1e5 },
  { pid: '1388', cpu: 0.1, read: 5e4, write: 0 },
  { pid: '2977', cpu: 0.3, read: 8e5, write: 1.2e6 },
];
// Sectors read and written per second by the disks (and by their busiest partition).
const DISKS = [
  { names: ['nvme0n1', 'nvme0n1p2'], read: 6000, write: 2500 },
  { names: ['sda', 'sda1'], read: 300, write: 0 },
];
// Bytes received and sent per second.
const LINKS = [
  { name: 'wlp2s0', rx: 180e3, tx: 25e3 },
  { name: 'enp3s0', rx: 1.2e6, tx: 90e3 },
];

function replace(path, text) {
  const real = realpathSync(path);
  writeFileSync(`${real}.tour-tmp`, text);
  renameSync(`${real}.tour-tmp`, real);
}

// In place, in one write from the start: the counters only grow, so the text never gets
// shorter and a reader sees the old text or the new one.
function rewrite(path, text) {
  const fd = openSync(path, 'r+');
  try {
    const bytes = Buffer.from(text);
    writeSync(fd, bytes, 0, bytes.length, 0);
    if (fstatSync(fd).size > bytes.length) ftruncateSync(fd, bytes.length);
  } finally {
    closeSync(fd);
  }
}

const words = (line) => line.trim().split(/\s+/);

export function liveMachine(fixture) {
  const root = mkdtempSync(join(tmpdir(), 'quorvane-tour-machine-'));
  cpSync(fixture, root, { recursive: true, verbatimSymlinks: true });
  const file = (path) => join(root, path);
  const started = Date.now();
  let step = 0;

  const advance = () => {
    step += 1;
    const t = (Date.now() - started) / 1000;
    const ticks = (TICKS_PER_SECOND * STEP_MS) / 1000;

    // Processor lines: user and system take the busy share, idle the rest.
    const stat = readFileSync(file('proc/stat'), 'utf8').split('\n');
    let total = null;
    const cpus = stat.map((line) => {
      if (!/^cpu\d/.test(line)) return line;
      const w = words(line);
      const busy = Math.round(ticks * swing(t, 0));
      w[1] = String(Number(w[1]) + Math.round(busy * 0.7));
      w[3] = String(Number(w[3]) + busy - Math.round(busy * 0.7));
      w[4] = String(Number(w[4]) + ticks - busy);
      total = total ? total.map((v, k) => (k === 0 ? v : String(Number(v) + Number(w[k])))) : ['cpu', ...w.slice(1)];
      return w.join(' ');
    });
    if (total) cpus[cpus.findIndex((l) => l.startsWith('cpu '))] = `cpu  ${total.slice(1).join(' ')}`;
    replace(file('proc/stat'), cpus.join('\n'));

    const [up, idle] = words(readFileSync(file('proc/uptime'), 'utf8')).map(Number);
    replace(file('proc/uptime'), `${(up + STEP_MS / 1000).toFixed(2)} ${idle.toFixed(2)}\n`);

    for (const p of BUSY) {
      // Fields 14 and 15 (utime, stime) count from 1 after the name's closing parenthesis.
      const text = readFileSync(file(`proc/${p.pid}/stat`), 'utf8');
      const cut = text.lastIndexOf(')') + 2;
      const rest = words(text.slice(cut));
      const used = Math.round((ticks * p.cpu * swing(t, 0)) / 0.7);
      rest[11] = String(Number(rest[11]) + Math.ceil(used / 2));
      rest[12] = String(Number(rest[12]) + Math.floor(used / 2));
      rewrite(file(`proc/${p.pid}/stat`), `${text.slice(0, cut)}${rest.join(' ')}\n`);
      const io = readFileSync(file(`proc/${p.pid}/io`), 'utf8').replace(/^(read_bytes|write_bytes): (\d+)$/gm, (_, key, n) => {
        const perSecond = key === 'read_bytes' ? p.read : p.write;
        return `${key}: ${Number(n) + Math.round((perSecond * swing(t, 1) * STEP_MS) / 1000)}`;
      });
      rewrite(file(`proc/${p.pid}/io`), io);
    }

    const diskstats = readFileSync(file('proc/diskstats'), 'utf8').split('\n').map((line) => {
      const w = words(line);
      const disk = DISKS.find((d) => d.names.includes(w[2]));
      if (!disk) return line;
      // Sectors read are the 6th column of the line, sectors written the 10th.
      w[5] = String(Number(w[5]) + Math.round((disk.read * swing(t, 2) * STEP_MS) / 1000));
      w[9] = String(Number(w[9]) + Math.round((disk.write * swing(t, 3) * STEP_MS) / 1000));
      return ` ${w.join(' ')}`;
    });
    replace(file('proc/diskstats'), diskstats.join('\n'));

    for (const link of LINKS) {
      for (const [counter, perSecond, phase] of [['rx_bytes', link.rx, 4], ['tx_bytes', link.tx, 5]]) {
        const path = file(`sys/class/net/${link.name}/statistics/${counter}`);
        const bytes = Number(readFileSync(path, 'utf8').trim());
        replace(path, `${bytes + Math.round((perSecond * swing(t, phase) * STEP_MS) / 1000)}\n`);
      }
    }
  };

  advance();
  const timer = setInterval(advance, STEP_MS);
  return {
    root,
    steps: () => step,
    stop() {
      clearInterval(timer);
      rmSync(root, { recursive: true, force: true });
    },
  };
}
