// The screenshot tour: the real program on the fixture machine (tests/fixtures/machine-full,
// with the fake NVML library), every page and every performance view, in English and in
// Arabic, saved as PNG files into build/tour/ (or $QV_TOUR_DIR). It fails when the page wrote
// an error or a warning to its console, or threw, while it was being toured.
//
//   node scripts/tour.mjs      (scripts/tour builds first)
import { existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, start } from '../tests/e2e/lib/app.mjs';

const out = process.env.QV_TOUR_DIR ?? join(repoRoot, 'build/tour');
const fixture = join(repoRoot, 'tests/fixtures/machine-full');
const fakeNvml = process.env.QV_FAKE_NVML_DIR ?? join(repoRoot, 'build/tests/fake_nvml');
// How long a page polls before its picture: the performance graphs need a few samples.
const settleMs = Number(process.env.QV_TOUR_SETTLE_MS ?? 3000);

const PAGES = [
  ['Proc', 'processes'],
  ['Performance', 'performance'],
  ['Sensors', 'sensors'],
  ['Disks', 'disks'],
  ['Config', 'settings'],
];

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const slug = (s) => s.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '');

async function tourLanguage(app, language, problems) {
  await app.execute(HOOK);
  await app.waitFor('return document.querySelector("nav [data-page]") !== null', { timeoutMs: 20000 });
  const pictures = [];
  const shoot = async (name) => {
    const file = join(out, `${language}-${String(pictures.length + 1).padStart(2, '0')}-${name}.png`);
    await app.screenshot(file);
    pictures.push(file);
  };
  for (const [key, name] of PAGES) {
    await app.click(await app.findElement(`nav [data-page="${key}"]`));
    await sleep(settleMs);
    await shoot(name);
    if (key !== 'Performance') continue;
    const entries = await app.execute('return [...document.querySelectorAll("[data-entry]")].map((e) => e.dataset.entry)');
    if (entries.length === 0) problems.push(`${language}: the performance page shows no sidebar entries`);
    for (const entry of entries) {
      await app.click(await app.findElement(`[data-entry="${entry}"]`));
      await sleep(settleMs);
      await shoot(`performance-${slug(entry)}`);
    }
  }
  for (const line of await app.execute('return window.__tourConsole')) problems.push(`${language}: ${line}`);
  return pictures;
}

async function main() {
  if (!existsSync(fixture)) throw new Error(`no fixture machine at ${fixture}`);
  mkdirSync(out, { recursive: true });
  for (const f of readdirSync(out)) if (f.endsWith('.png')) rmSync(join(out, f));
  const env = { LANG: 'C.UTF-8', ...(existsSync(fakeNvml) ? { LD_LIBRARY_PATH: fakeNvml } : {}) };
  if (!env.LD_LIBRARY_PATH) console.warn(`tour: no fake NVML library in ${fakeNvml}; the NVIDIA card is left out`);
  const app = await start({ sysroot: fixture, env });
  const problems = [];
  let pictures = [];
  try {
    pictures = pictures.concat(await tourLanguage(app, 'en', problems));
    const failed = await app.executeAsync(SET_LANGUAGE, ['ar']);
    if (failed) throw new Error(`set_language_config answered an error: ${failed}`);
    await app.execute('setTimeout(() => location.reload(), 0)');
    await sleep(500);
    await app.waitFor('return document.readyState === "complete" && document.querySelector("nav [data-page]") !== null', {
      timeoutMs: 20000,
    });
    pictures = pictures.concat(await tourLanguage(app, 'ar', problems));
  } finally {
    await app.close();
  }
  console.log(`tour: ${pictures.length} pictures in ${out}`);
  if (problems.length) {
    console.error('tour: the page reported problems on its console (times seen, message):');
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
