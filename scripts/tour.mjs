// The screenshot tour: the real program on the fixture machine (tests/fixtures/machine-full,
// with the fake NVML library and the icon theme of tests/fixtures/desktop-gnome-apps), every page
// (the processes also as a tree, by app and with the GPU columns) and every performance view, in English and in
// Arabic in the program's 800 x 600 window, in English in a 1280 x 800 one, and in English,
// German, Russian and Arabic in the smallest window (640 x 480), saved as PNG files into
// build/tour/ (or $QV_TOUR_DIR). It fails when the page wrote an error or a warning to its
// console, or threw, while it was being toured (from the moment its document had loaded:
// WebDriver cannot place the console hook before the page's own script runs), and when a text
// on a page or view does not fit its box or is drawn over another (harness/layout.mjs).
//
// The window starts on a recorded history of a day and more, made up by quorvane-seed-history
// (built beside the program), so the 24-hour range and its moment panel have hours to show.
//
// QV_TOUR_LANGUAGES=all takes the 640 x 480 and 800 x 600 pictures in all eight languages
// instead (a longer run, for a person checking a change of layout or of a translation).
//
//   node scripts/tour.mjs      (after scripts/build; scripts/test runs it last)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fakeNvml, repoRoot, start } from '../harness/app.mjs';
import { LAYOUT_FAULTS } from '../harness/layout.mjs';
import { liveMachine } from '../harness/live_machine.mjs';
import { SETTLED, until, VIEW_READY } from '../harness/wait.mjs';

const out = process.env.QV_TOUR_DIR ?? join(repoRoot, 'build/tour');
const fixture = join(repoRoot, 'tests/fixtures/machine-full');
// Every wait is on a condition; these are only the limits after which the tour gives up, wide
// enough for a machine busy with a parallel build.
const waitMs = Number(process.env.QV_TOUR_WAIT_MS ?? 60000);
// Samples a graph holds before its picture is taken (one per performance_update_time).
const SAMPLES = 3;
const withNvml = existsSync(fakeNvml);

// Each page and what shows that it has drawn the fixture machine's data.
const PAGES = [
  ['Proc', 'processes', 'return document.querySelectorAll("table tbody td").length > 0'],
  ['Performance', 'performance', 'return document.querySelector("[data-entry]") !== null'],
  ['Sensors', 'sensors', 'return !!document.querySelector("[data-box=chip]") && !!document.querySelector("[data-battery]")'],
  ['Disks', 'disks', 'return document.querySelectorAll("[data-disk] [data-partition]").length > 0'],
  ['Config', 'settings', 'return document.querySelectorAll("[data-card]").length > 1'],
];

// The sidebar entries the fixture machine has, besides one per disk.
const ENTRIES = ['CPU', 'Memory', 'Wi-Fi', 'Ethernet'];

// Scrolls the page's main scrolling area (the largest one outside the navigation bar and the
// performance sidebar) to screen number arguments[0], counted from 0, and tells whether more
// lies below. With nothing to scroll it only answers false.
const SCROLL_TO_SCREEN = `
  const areas = [...document.querySelectorAll('#root *')].filter((e) =>
    /(auto|scroll)/.test(getComputedStyle(e).overflowY) && e.scrollHeight > e.clientHeight + 4 &&
    e.offsetParent !== null && !e.closest('nav'));
  areas.sort((a, b) => b.clientWidth * b.clientHeight - a.clientWidth * a.clientHeight);
  const area = areas[0];
  if (!area) return false;
  area.scrollTop = arguments[0] * area.clientHeight;
  return area.scrollTop + area.clientHeight < area.scrollHeight - 1;`;
// At most this many pictures of one page or view, going down a screen at a time.
const MAX_SCREENS = 8;

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const mouse = (...actions) => ({ type: 'pointer', id: 'tour-mouse', parameters: { pointerType: 'mouse' }, actions });
const moveTo = (element) => ({ type: 'pointerMove', duration: 0, origin: { [ELEMENT_KEY]: element }, x: 0, y: 0 });

// Clicks an element with the same pointer that pointAt moves. (WebDriver's element click moves
// the window's pointer without telling the action pointer, whose next move from its old place
// would then be no move at all, leaving the pointer and its graph tooltip where the click was.)
async function clickAt(app, element) {
  await app.execute('arguments[0].scrollIntoView({ block: "nearest" })', [{ [ELEMENT_KEY]: element }]);
  await app.session.call('POST', '/actions', {
    actions: [mouse(moveTo(element), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 })],
  });
}

// Moves the pointer onto an element (its centre), as a person's mouse would.
const pointAt = (app, element) => app.session.call('POST', '/actions', { actions: [mouse(moveTo(element))] });

// The fixture's browser, whose details file tree is the fullest: its row menu, then its details.
const DETAILS_PID = '2044';
async function tourRowActions(app, shoot) {
  const cell = await app.findElement(`tbody tr[data-pid="${DETAILS_PID}"] td:nth-child(4)`);
  await app.execute('arguments[0].scrollIntoView({ block: "nearest" })', [{ [ELEMENT_KEY]: cell }]);
  await app.session.call('POST', '/actions', {
    actions: [mouse(moveTo(cell), { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 })],
  });
  await app.waitFor('return document.querySelector("[data-role=process-menu]") !== null', { timeoutMs: waitMs });
  await shoot('processes-menu');
  await app.click(await app.findElement('[data-role="process-menu"] [data-action="details"]'));
  await app.waitFor('return document.querySelector("[data-role=process-details] dl") !== null', { timeoutMs: waitMs });
  await shoot('processes-details');
  // Closed again, and the row the right click selected unselected, as the page was.
  await app.click(await app.findElement('[data-role="process-details"] header button'));
  await app.click(await app.findElement(`tbody tr[data-pid="${DETAILS_PID}"] td:nth-child(4)`));
  await app.waitFor('return document.querySelector("tbody tr[aria-selected=true]") === null', { timeoutMs: waitMs });
}

// Every app row's icon as the window served it from the fixture's icon theme (none left as the
// empty box the page puts where an icon failed).
const ICONS_LOADED = `
  const rows = [...document.querySelectorAll('tbody tr.row[data-group="app"]')];
  return rows.length > 0 && rows.every((tr) => {
    const img = tr.querySelector('img.app-icon');
    return img !== null && img.complete && img.naturalWidth > 0;
  });`;

// The processes by app, with the first app opened to show its processes, then closed again.
async function tourApps(app, shoot) {
  await app.click(await app.findElement('[data-view="apps"]'));
  await app.waitFor(ICONS_LOADED, { timeoutMs: waitMs });
  const twisty = await app.findElement('tbody tr.row[data-group="app"] .twisty');
  await app.click(twisty);
  await app.waitFor('return document.querySelector("tbody tr.row[data-group=app][aria-expanded=true]") !== null', {
    timeoutMs: waitMs,
  });
  await app.waitFor(ICONS_LOADED, { timeoutMs: waitMs });
  await shoot('processes-apps');
  await app.click(await app.findElement('tbody tr.row[data-group="app"][aria-expanded="true"] .twisty'));
}

// Calls a command of the program as the page does; answers its answer, or throws its error.
const CALL = `
  const [cmd, args, done] = arguments;
  const ok = 2000000000 + Math.floor(Math.random() * 1e6), fail = ok + 1;
  window['_' + ok] = (value) => done({ value });
  window['_' + fail] = (error) => done({ error: String(error) });
  window.__quorvane_post({ cmd, callback: ok, error: fail, ...args });`;
async function call(app, cmd, args = {}) {
  const { value, error } = await app.executeAsync(CALL, [cmd, args]);
  if (error !== undefined) throw new Error(`${cmd} answered an error: ${error}`);
  return value;
}

// Sets the process table's columns in the settings file and loads the page again to show them.
// The page's console lines until then are kept in `problems` first: the reload drops them.
async function setTableValues(app, values, problems, language) {
  for (const line of await app.execute('return window.__tourConsole?.splice(0) ?? []')) problems.push(`${language}: ${line}`);
  const configs = await call(app, 'get_configs');
  const section = Object.fromEntries(Object.entries(configs).filter(([k]) => k.startsWith('processes_')));
  await call(app, 'set_processes_configs', { configs: { ...section, processes_table_values: values } });
  await app.execute('window.__tourOldDocument = true; setTimeout(() => location.reload(), 0)');
  await waitThroughReload(app, 'return !window.__tourOldDocument && document.querySelector("nav [data-page]") !== null');
  await app.execute(HOOK);
  await app.click(await app.findElement('nav [data-page="Proc"]'));
  return section.processes_table_values;
}

// The table with the graphics cards' two columns turned on, then the columns as they were.
async function tourGpuColumns(app, shoot, problems, language) {
  const gpuColumns = ['user', 'pid', 'name', 'cpu_usage', 'memory', 'gpu_usage', 'gpu_memory'];
  const before = await setTableValues(app, gpuColumns, problems, language);
  await app.waitFor('return document.querySelectorAll("thead th").length === 7 && document.querySelectorAll("tbody tr.row").length > 0', {
    timeoutMs: waitMs,
  });
  await shoot('processes-gpu');
  await setTableValues(app, before, problems, language);
  await app.waitFor('return document.querySelectorAll("tbody tr.row").length > 0', { timeoutMs: waitMs });
}

// What the CPU view's past graph shows once it has a few recorded samples: their times, its
// range and plot area, and where it lies in the window.
const PAST_GRAPH = `
  const g = document.querySelector('[data-view="CPU"] [data-past-graph]');
  const times = (g?.dataset.times ?? '').split(' ').filter(Boolean).map(Number);
  if (!g || g.dataset.state !== 'ready' || !g.dataset.plot || times.length < arguments[0]) return null;
  const r = g.getBoundingClientRect();
  return { times, from: Number(g.dataset.from), to: Number(g.dataset.to),
           plot: g.dataset.plot.split(' ').map(Number), left: r.left, top: r.top };`;

// The last 15 minutes of the CPU view, as the window has recorded the running fixture machine
// since the tour began, and the panel of the busiest processes at a moment in the middle of it.
async function tourHistory(app, shoot) {
  await clickAt(app, await app.findElement('[data-entry="CPU"]'));
  await clickAt(app, await app.findElement('[data-view="CPU"] [data-range="15m"]'));
  await app.waitFor(PAST_GRAPH, { timeoutMs: waitMs, args: [5] });
  await pointAt(app, await app.findElement('[data-view="CPU"] h1'));
  await shoot('performance-history');
  // The moment is clicked where a person would see it: in the smaller windows the graph may
  // lie below the window's edge. The window has recorded only since the tour began, so every
  // moment lies near the graph's right end, where the view's scrollbar is.
  await app.execute('document.querySelector(\'[data-view="CPU"] [data-past-graph]\').scrollIntoView({ block: "center" })');
  const graph = await app.execute(PAST_GRAPH, [5]);
  const t = graph.times[Math.floor(graph.times.length / 2)];
  const [left, right, top, bottom] = graph.plot;
  const x = Math.round(graph.left + left + ((t - graph.from) / (graph.to - graph.from)) * (right - left));
  const y = Math.round(graph.top + (top + bottom) / 2);
  const hit = await app.execute('return document.elementFromPoint(arguments[0], arguments[1])?.tagName ?? null', [x, y]);
  if (hit !== 'CANVAS') throw new Error(`a recorded moment at (${x}, ${y}) cannot be clicked: the pointer meets ${hit} there, not the graph`);
  await app.session.call('POST', '/actions', {
    actions: [
      mouse(
        { type: 'pointerMove', duration: 0, origin: 'viewport', x, y },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ),
    ],
  });
  await app.waitFor('return document.querySelectorAll("[data-view=CPU] [data-moment-panel] tbody tr").length > 0', {
    timeoutMs: waitMs,
  });
  await shoot('performance-history-moment');
  await clickAt(app, await app.findElement('[data-view="CPU"] [data-moment-panel] [data-close]'));
  await tourDay(app, shoot);
  await clickAt(app, await app.findElement('[data-view="CPU"] [data-range="live"]'));
}

// The CPU view's 24 hours, drawn from the made-up day of history the tour starts with, and the
// panel of the moment at the top of its processor spike: each point stands for a bucket of
// minutes there, and the panel names the sample where the bucket peaked.
async function tourDay(app, shoot) {
  await clickAt(app, await app.findElement('[data-view="CPU"] [data-range="24h"]'));
  const graph = await app.waitFor(
    `const g = document.querySelector('[data-view="CPU"] [data-past-graph="24h"]');
     if (!g || g.dataset.state !== 'ready' || !g.dataset.plot) return null;
     const times = g.dataset.times.split(' ').map(Number);
     // Hours of samples, not only the minutes the window recorded itself.
     if (times.length < 2 || times.at(-1) - times[0] < 12 * 3600000) return null;
     g.scrollIntoView({ block: 'center' });
     const maxima = g.dataset.maxima.split(' ').map(Number);
     const r = g.getBoundingClientRect();
     return { times, maxima, from: Number(g.dataset.from), to: Number(g.dataset.to),
              plot: g.dataset.plot.split(' ').map(Number), left: r.left, top: r.top };`,
    { timeoutMs: waitMs },
  );
  // The middle of the spike: a point at its edge holds the minutes before it too, and the
  // pointer's pixel may meet the neighbour outside it.
  const top = Math.max(...graph.maxima);
  const spike = graph.times.filter((_, i) => graph.maxima[i] >= top * 0.8);
  const t = spike[Math.floor(spike.length / 2)];
  const [left, right, plotTop, bottom] = graph.plot;
  const x = Math.round(graph.left + left + ((t - graph.from) / (graph.to - graph.from)) * (right - left));
  const y = Math.round(graph.top + (plotTop + bottom) / 2);
  const hit = await app.execute('return document.elementFromPoint(arguments[0], arguments[1])?.tagName ?? null', [x, y]);
  if (hit !== 'CANVAS') throw new Error(`the day's busiest moment at (${x}, ${y}) cannot be clicked: the pointer meets ${hit} there`);
  await app.session.call('POST', '/actions', {
    actions: [
      mouse(
        { type: 'pointerMove', duration: 0, origin: 'viewport', x, y },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ),
    ],
  });
  await app.waitFor('return document.querySelectorAll("[data-view=CPU] [data-moment-panel] tbody tr").length > 0', {
    timeoutMs: waitMs,
  });
  await shoot('performance-history-day-moment');
  await clickAt(app, await app.findElement('[data-view="CPU"] [data-moment-panel] [data-close]'));
}

// Keeps every console.error and console.warn call, uncaught error and unhandled rejection of
// the page in window.__tourConsole; the page's own console still gets them.
const HOOK = `
  if (window.__tourConsole) return;
  const kept = (window.__tourConsole = []);
  const text = (args) => args.map((a) => {
    if (a instanceof Error) return a.stack || String(a);
    if (typeof a === 'string') return a;
    try { return JSON.stringify(a); } catch { return String(a); }
  }).join(' ');
  for (const level of ['error', 'warn']) {
    const original = console[level].bind(console);
    console[level] = (...args) => { kept.push(level + ': ' + text(args)); original(...args); };
  }
  window.addEventListener('error', (e) => kept.push('uncaught: ' + (e.error?.stack || e.message)));
  window.addEventListener('unhandledrejection', (e) => kept.push('unhandled rejection: ' + text([e.reason])));`;

// Sets the language through the program's own settings command, as the settings page does.
const SET_LANGUAGE = `
  const [language, done] = arguments;
  const ok = 2000000000 + Math.floor(Math.random() * 1e6), fail = ok + 1;
  window['_' + ok] = () => done(null);
  window['_' + fail] = (e) => done(String(e));
  window.__quorvane_post({ cmd: 'set_language_config', callback: ok, error: fail, configs: { language } });`;

const slug = (s) => s.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '');

// The smallest window the program allows, and the one it opens with.
const SMALL = { width: 640, height: 480 };
const DEFAULT = { width: 800, height: 600 };

async function resize(app, { width, height }) {
  await app.session.call('POST', '/window/rect', { width, height });
  await app.waitFor('return innerWidth === arguments[0] && innerHeight === arguments[1]', {
    timeoutMs: waitMs,
    args: [width, height],
  });
}

async function tourLanguage(app, language, problems, samples = SAMPLES) {
  await app.execute(HOOK);
  await app.waitFor('return document.querySelector("nav [data-page]") !== null', { timeoutMs: waitMs });
  const pictures = [];
  // One picture per screen of the page, from the top down: what lies below the window's
  // 600 pixels (the performance figures, the settings cards) is looked at too.
  let shots = 0;
  const shoot = async (name) => {
    const number = String(++shots).padStart(2, '0');
    // Every text of the page or view, also below the window's edge, as laid out at the top.
    await app.execute(SCROLL_TO_SCREEN, [0]);
    for (const fault of await app.execute(LAYOUT_FAULTS)) problems.push(`${language} ${name}: ${fault}`);
    for (let screen = 0; screen < MAX_SCREENS; screen++) {
      const more = await app.execute(SCROLL_TO_SCREEN, [screen]);
      // Growing fills and hover fades finish first, so the picture shows the page at rest.
      await app.waitFor(SETTLED, { timeoutMs: waitMs });
      const file = join(out, `${language}-${number}-${name}${screen ? `-${screen + 1}` : ''}.png`);
      await app.screenshot(file);
      pictures.push(file);
      if (!more) break;
    }
    await app.execute(SCROLL_TO_SCREEN, [0]);
  };
  for (const [key, name, ready] of PAGES) {
    await app.click(await app.findElement(`nav [data-page="${key}"]`));
    await app.waitFor(ready, { timeoutMs: waitMs });
    if (key === 'Proc') {
      // With the search box open, which shares the bar with the page buttons.
      await app.click(await app.findElement('[data-role="search-toggle"]'));
      await app.waitFor('return document.querySelector("[data-role=search-box]") !== null', { timeoutMs: waitMs });
    }
    if (key !== 'Performance') {
      await shoot(name);
      if (key === 'Proc') {
        await app.click(await app.findElement('[data-role="search-toggle"]'));
        await tourRowActions(app, shoot);
        // The same processes as a tree, then back to the list the next language starts from.
        await app.click(await app.findElement('[data-view="tree"]'));
        await app.waitFor('return document.querySelector("table[data-view=tree] tbody tr.row[aria-level=\'2\']") !== null', { timeoutMs: waitMs });
        await shoot('processes-tree');
        await tourApps(app, shoot);
        await app.click(await app.findElement('[data-view="list"]'));
        await tourGpuColumns(app, shoot, problems, language);
      }
      continue;
    }
    // Every entry the fixture machine has, and at least one disk, before the sidebar is toured.
    const expected = [...ENTRIES, ...(withNvml ? ['GPU'] : [])];
    const entries = await app.waitFor(
      `const keys = [...document.querySelectorAll("[data-entry]")].map((e) => e.dataset.entry);
       return arguments[0].every((k) => keys.includes(k)) && keys.length > arguments[0].length && keys;`,
      { timeoutMs: waitMs, args: [expected] },
    ).catch(async () => {
      const keys = await app.execute('return [...document.querySelectorAll("[data-entry]")].map((e) => e.dataset.entry)');
      problems.push(`${language}: the performance sidebar shows ${keys.join(', ') || 'no entries'}; expected ${expected.join(', ')} and the disks`);
      return keys;
    });
    for (const entry of entries) {
      await clickAt(app, await app.findElement(`[data-entry="${entry}"]`));
      await app.waitFor(VIEW_READY, { timeoutMs: waitMs, args: [entry, samples] });
      // Off the graphs, as a person reading the figures would be: no tooltip should be left.
      await pointAt(app, await app.findElement(`[data-view="${entry}"] h1`));
      await shoot(`performance-${slug(entry)}`);
    }
    await tourHistory(app, shoot);
  }
  for (const line of await app.execute('return window.__tourConsole.splice(0)')) problems.push(`${language}: ${line}`);
  return pictures;
}

// Polls `script` until it answers true while the page reloads: a script that meets the old
// document as it goes away fails, and is simply tried again.
async function waitThroughReload(app, script) {
  let lastError;
  const loaded = () =>
    app.execute(script).catch((error) => {
      lastError = error;
      return false;
    });
  await until(() => `the page to load again: ${lastError ?? script}`, loaded, { timeoutMs: waitMs, intervalMs: 100 });
}

const allLanguages = process.env.QV_TOUR_LANGUAGES === 'all';

// Stores the language with the program's own settings command and loads the page again, which
// then starts in it.
async function switchLanguage(app, language) {
  const failed = await app.executeAsync(SET_LANGUAGE, [language]);
  if (failed) throw new Error(`set_language_config answered an error: ${failed}`);
  await app.execute('window.__tourOldDocument = true; setTimeout(() => location.reload(), 0)');
  await waitThroughReload(
    app,
    'return !window.__tourOldDocument && document.readyState === "complete" && document.querySelector("nav [data-page]") !== null',
  );
}

// The fixture's processes as the made-up history's busiest, the browser first (it leads on
// memory) and the build last (the busy one of the history's processor spike).
const HISTORY_PIDS = ['2044', '2101', '1388', '1210', '2230', '2251', '412', '588', '1', '2977'];
const HISTORY_HOURS = 26;

// The processes' lines for quorvane-seed-history, read from the fixture's files.
function historyProcesses() {
  const proc = join(fixture, 'proc');
  const users = new Map(
    readFileSync(join(fixture, 'etc/passwd'), 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((line) => line.split(':'))
      .map((f) => [f[2], f[0]]),
  );
  return HISTORY_PIDS.map((pid) => {
    const read = (name) => readFileSync(join(proc, pid, name), 'utf8');
    const stat = read('stat');
    const start = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19];
    const uid = /^Uid:\s+(\d+)/m.exec(read('status'))[1];
    const command = read('cmdline').split('\0').filter(Boolean).join(' ');
    return [pid, start, read('comm').trim(), users.get(uid) ?? uid, command].join('\t');
  }).join('\n');
}

// A folder for the window's recorded history holding a day and more of made-up samples, so the
// long past ranges have hours to draw (the window goes on recording into it).
function seededStateHome() {
  const seeder = join(repoRoot, 'build/quorvane-seed-history');
  if (!existsSync(seeder)) throw new Error(`${seeder} is missing: run scripts/build first`);
  const home = mkdtempSync(join(tmpdir(), 'quorvane-tour-state-'));
  execFileSync(seeder, [join(home, 'quorvane/history.sqlite'), String(HISTORY_HOURS)], {
    input: historyProcesses(),
    stdio: ['pipe', 'ignore', 'inherit'],
  });
  return home;
}

async function main() {
  if (!existsSync(fixture)) throw new Error(`no fixture machine at ${fixture}`);
  mkdirSync(out, { recursive: true });
  for (const f of readdirSync(out)) if (f.endsWith('.png')) rmSync(join(out, f));
  const stateHome = seededStateHome();
  const env = {
    LANG: 'C.UTF-8',
    XDG_STATE_HOME: stateHome,
    // The Apps view's icons: the test theme of the desktop fixture, the system's after it.
    XDG_DATA_DIRS: `${join(repoRoot, 'tests/fixtures/desktop-gnome-apps/usr/share')}:/usr/local/share:/usr/share`,
    QUORVANE_ICON_THEME: 'quorvane-test',
    // The NVIDIA card's processes for the GPU columns: firefox-esr computes and draws,
    // systemd-resolve decodes video.
    ...(withNvml
      ? {
          LD_LIBRARY_PATH: fakeNvml,
          FAKE_NVML_COMPUTE: '2044:268435456',
          FAKE_NVML_GRAPHICS: '2044:134217728',
          FAKE_NVML_SAMPLES: '2044:30:0:0,588:0:0:4',
        }
      : {}),
  };
  if (!withNvml) console.warn(`tour: no fake NVML library in ${fakeNvml}; the NVIDIA card is left out`);
  // A copy of the fixture whose counters move, so the graphs and shares show a working machine.
  const machine = liveMachine(fixture);
  const app = await start({ sysroot: machine.root, env }).catch((error) => {
    machine.stop();
    rmSync(stateHome, { recursive: true, force: true });
    throw error;
  });
  const problems = [];
  let pictures = [];
  try {
    const tour = async (label, samples) => {
      pictures = pictures.concat(await tourLanguage(app, label, problems, samples));
    };
    await tour('en');
    // The same in a large window, where the figures stand beside their labels and the disks
    // page gives each disk a row of its own.
    await resize(app, { width: 1280, height: 800 });
    await tour('en-large');
    // The smallest window, in the languages with the longest words and in Arabic. Its graphs
    // need not fill up again: these pictures are about the texts.
    await resize(app, SMALL);
    await tour('en-small', 1);
    for (const language of allLanguages ? ['es', 'fr', 'de', 'uk', 'pl', 'ru'] : ['de', 'ru']) {
      await switchLanguage(app, language);
      await tour(`${language}-small`, 1);
      if (allLanguages) {
        await resize(app, DEFAULT);
        await tour(language, 1);
        await resize(app, SMALL);
      }
    }
    await switchLanguage(app, 'ar');
    await tour('ar-small', 1);
    await resize(app, DEFAULT);
    await tour('ar');
  } finally {
    await app.close();
    machine.stop();
    rmSync(stateHome, { recursive: true, force: true });
  }
  console.log(`tour: ${pictures.length} pictures in ${out}`);
  if (problems.length) {
    console.error('tour: the page reported problems on its console or in its layout (times seen, message):');
    const counts = new Map();
    for (const p of problems) counts.set(p, (counts.get(p) ?? 0) + 1);
    for (const [p, n] of counts) console.error(`  ${String(n).padStart(4)}  ${p}`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(`tour: ${error.stack || error}`);
  process.exit(1);
});
