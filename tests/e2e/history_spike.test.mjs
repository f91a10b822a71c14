// The recorded history in the real window on this machine: a process that burns a core for
// 20 s and ends shows as a spike in the performance page's last 15 minutes, and clicking the
// spike opens the panel that names that process as the busiest then. The window records into
// a history of its own (a fresh XDG_STATE_HOME).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { availableParallelism, setPriority, tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { start } from '../../harness/app.mjs';
import { screenshots, until } from './lib/page.mjs';

const BURNER = 'qv-spike-burn';
const BURN_SECONDS = 20;

// What the past graph of the CPU view shows: its times, maxima, range and plot area, and where
// it lies in the view.
const GRAPH = `
  const g = document.querySelector('[data-view="CPU"] [data-past-graph]');
  if (!g || g.dataset.state !== 'ready' || !g.dataset.plot) return null;
  const r = g.getBoundingClientRect();
  return { times: g.dataset.times.split(' ').map(Number), maxima: g.dataset.maxima.split(' ').map(Number),
           from: Number(g.dataset.from), to: Number(g.dataset.to), plot: g.dataset.plot.split(' ').map(Number),
           left: r.left, top: r.top };`;

// A process named BURNER (the name the kernel gives it comes from the file it runs) that keeps
// one core busy for BURN_SECONDS, then ends. The seconds are counted on the monotonic clock, so a
// step of the wall clock does not cut the burn short.
function burn(dir) {
  const program = join(dir, BURNER);
  symlinkSync('/usr/bin/python3', program);
  const script = `import time\nend = time.monotonic() + ${BURN_SECONDS}\nwhile time.monotonic() < end: pass\n`;
  // A session of its own (detached), so that it is scheduled as a group of its own too.
  const child = spawn(program, ['-c', script], { stdio: 'ignore', detached: true });
  // On a machine shared with builds the burner must still get a whole core, or it would not be
  // the spike this test is about: it runs at a higher priority where the test may give one. Where
  // the kernel groups processes by session (autogroup), a process's priority counts only within
  // its group, and the group's is set beside it.
  for (const raise of [() => setPriority(child.pid, -10), () => writeFileSync(`/proc/${child.pid}/autogroup`, '-10')]) {
    try {
      raise();
    } catch {
      // not allowed, or no such grouping: it runs at the normal priority
    }
  }
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`burner exited with ${code}`))));
  });
}

describe('a spike in the recorded history', () => {
  let app;
  let scratch;
  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'quorvane-spike-'));
    mkdirSync(join(scratch, 'state'));
    app = await start({ env: { XDG_STATE_HOME: join(scratch, 'state') } });
    await app.click(await app.findElement('nav [data-page="Performance"]'));
    mkdirSync(screenshots, { recursive: true });
  });
  after(async () => {
    await app?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('a process that burnt a core is the spike of the last 15 minutes and the busiest then', async () => {
    await app.click(await app.findElement('[data-view="CPU"] [data-range="15m"]'));
    // The window records from its start: wait for a few samples before the burn.
    await until('samples before the burn', async () => (await app.execute(GRAPH))?.times.length >= 3);

    const started = Date.now();
    await burn(scratch);
    const ended = Date.now();

    // The graph asks again every sample period; wait until it reaches past the burn.
    const graph = await until('the burn on the graph', async () => {
      const g = await app.execute(GRAPH);
      return g && g.times.some((t) => t > ended + 2000) ? g : null;
    });
    // The spike: the greatest value the graph shows well inside the burn (the window's own start,
    // just before, may be busy too). It is at least most of one core's share of the whole
    // processor.
    const since = graph.times.map((t, i) => (t >= started + 3000 && t <= ended - 1000 ? graph.maxima[i] : -1));
    const peak = since.indexOf(Math.max(...since));
    const peakTime = graph.times[peak];
    assert.ok(peakTime >= started - 2000 && peakTime <= ended + 2000, `peak at ${peakTime}, burn ${started}..${ended}`);
    assert.ok(graph.maxima[peak] >= 60 / availableParallelism(), `peak ${graph.maxima[peak]} %`);

    // The moment clicked: a recorded sample near the middle of the burn. The burner's first sample
    // has no share yet (a share needs two readings of a process), and the last 15 minutes move on
    // with every sample while the click is on its way, so a moment far from both ends of the burn
    // is clicked, at the place the graph shows it just before the click. It is a drawn sample, not
    // a computed time: the wall clock may have been stepped during the burn, and the graph has no
    // point in the time skipped.
    const middle = (started + 4000 + ended) / 2;
    const now = await app.execute(GRAPH);
    const inside = now.times.filter((t) => t >= started + 4000 && t <= ended - 1000);
    assert.ok(inside.length > 0, `no sample inside the burn ${started}..${ended}: ${now.times.join(' ')}`);
    const moment = inside.reduce((a, b) => (Math.abs(b - middle) < Math.abs(a - middle) ? b : a));
    const [left, right, top, bottom] = now.plot;
    const x = now.left + left + ((moment - now.from) / (now.to - now.from)) * (right - left);
    const y = now.top + (top + bottom) / 2;
    // The pointer must meet the graph there: nothing may lie over it.
    const hit = await app.execute(
      `const e = document.elementFromPoint(${x}, ${y});
       return e ? e.tagName + (e.closest('[data-past-graph]') ? ' in the graph' : '') : 'nothing';`,
    );
    assert.equal(hit, 'CANVAS in the graph', `the click at ${x},${y} meets ${hit}`);
    await app.session.clickAt(x, y);

    // What the panel shows: its rows, or (for the message of a timeout) what it says instead.
    const PANEL = `
      const panel = document.querySelector('[data-view="CPU"] [data-moment-panel]');
      if (!panel) return { shown: 'no panel; graph ' + document.querySelector('[data-view="CPU"] [data-past-graph]')?.dataset.state };
      const rows = [...panel.querySelectorAll('tbody tr')];
      if (!rows.length) return { shown: 'a panel without rows: ' + panel.textContent };
      return { title: panel.querySelector('h3').textContent, time: Number(panel.dataset.time),
               names: rows.map((r) => r.dataset.process),
               cpus: rows.map((r) => parseFloat(r.cells[3].textContent)) };`;
    let last;
    const rows = await until(
      () => `the panel of the clicked moment (${last?.shown})`,
      async () => {
        last = await app.execute(PANEL);
        return last.names ? last : null;
      },
    );
    await app.screenshot(join(screenshots, 'history-spike-panel.png'));
    // The time of the moment (a moment of yesterday, in a run across midnight, names its day too).
    assert.match(rows.title, /^At \d\d:\d\d:\d\d/);
    // The busiest: first, or as busy as the first within a tenth of its share. A process the test
    // does not own may burn a whole core at the same moment on a shared machine (another window's
    // web process), and two processes each on a core of their own are equally busy.
    const listed = rows.names.map((name, i) => `${name} ${rows.cpus[i]} %`).join(', ');
    const burner = rows.names.indexOf(BURNER);
    assert.ok(
      burner >= 0 && rows.cpus[burner] >= 0.9 * Math.max(...rows.cpus),
      `busiest at ${rows.time} (clicked ${moment}, peak ${peakTime}, ${graph.maxima[peak]} %; burn ${started}..${ended}): ${listed}`,
    );
  });
});
