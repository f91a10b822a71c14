#!/usr/bin/env node
// A soak of the real window under Xvfb: the processes page, then the performance page, each
// for QV_SOAK_MINUTES (30 by default), while about 50 short-lived processes start and end every
// second. Once a minute it samples the resident size (VmRSS) and proportional size (Pss, from
// smaps_rollup) of the program and of its WebKit web process, the page's element count and
// its console errors, and at the end of each page prints the growth from the first five
// minutes' mean to the last five's (the first and last halves when shorter). A web process
// that changed (a crash and reload) is reported. Prints figures; never fails on them.
//
//   bench/soak                     QV_SOAK_MINUTES=12 bench/soak
//   QV_SOAK_PAGES=Performance bench/soak     (the navbar's data-page names: Proc, Performance, ...)
//   QV_SOAK_PERIOD=100 bench/soak   (the performance page's refresh period in ms: up to ten
//                                    times the refreshes a minute, so slow growth shows sooner)
// Growth that stops (caches and the collector's heap settling in the first minutes) and growth
// that goes on look alike in the first-to-last figure; the slope after the fifth minute tells
// them apart, as a least-squares fit over many samples evens out the collector's saw-tooth.
// QUORVANE_SYSROOT and QV_APP_BINARY are passed on as the end-to-end tests take them.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { descendants, start } from '../harness/app.mjs';
import { pause } from '../harness/wait.mjs';

const minutes = Number(process.env.QV_SOAK_MINUTES ?? 30);
const pages = (process.env.QV_SOAK_PAGES ?? 'Proc,Performance').split(',');
const period = process.env.QV_SOAK_PERIOD;
const SAMPLE_MS = 60000;
const SETTLED_MIN = 5;

const comm = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

function webProcess(root) {
  return descendants(root).find((pid) => {
    try {
      return comm(pid).startsWith('WebKitWebProces');
    } catch {
      return false; // gone while we looked
    }
  });
}

// Resident and proportional sizes in KiB.
function sizes(pid) {
  const rss = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  const pss = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
  return { rss: Number(rss?.[1] ?? 0), pss: Number(pss?.[1] ?? 0) };
}

// Keeps the page's console errors and warnings, uncaught errors and unhandled rejections in
// window.__soakConsole (again after a reload, which empties it: the soak notices the new list).
const HOOK = `
  if (window.__soakConsole) return false;
  const kept = (window.__soakConsole = []);
  const text = (args) => args.map((a) => (a instanceof Error ? a.stack || String(a) : typeof a === 'string' ? a : (() => { try { return JSON.stringify(a); } catch { return String(a); } })())).join(' ');
  for (const level of ['error', 'warn']) {
    const original = console[level].bind(console);
    console[level] = (...args) => { kept.push(level + ': ' + text(args)); original(...args); };
  }
  window.addEventListener('error', (e) => kept.push('uncaught: ' + (e.error?.stack || e.message)));
  window.addEventListener('unhandledrejection', (e) => kept.push('unhandled rejection: ' + text([e.reason])));
  return true;`;

// About 50 processes a second: batches of five /bin/true, ten batches a second.
function startChurn() {
  return spawn('bash', ['-c', 'while :; do for i in 1 2 3 4 5; do /bin/true & done; wait; sleep 0.1; done'], {
    stdio: 'ignore',
    detached: true,
  });
}

const mib = (kib) => (kib / 1024).toFixed(1);
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

function growth(samples, key) {
  const k = Math.min(5, Math.floor(samples.length / 2)) || 1;
  const first = mean(samples.slice(0, k).map((s) => s[key]));
  const last = mean(samples.slice(-k).map((s) => s[key]));
  return { first, last, pct: ((last - first) / first) * 100, perMin: (last - first) / (samples.length - k || 1), k };
}

// Least-squares slope, per minute, of the samples from minute SETTLED_MIN on (undefined for
// fewer than three of them).
function settledSlope(samples, key) {
  const points = samples.map((s, m) => [m, s[key]]).slice(SETTLED_MIN);
  if (points.length < 3) return undefined;
  const mx = mean(points.map(([m]) => m));
  const my = mean(points.map(([, v]) => v));
  const sxy = points.reduce((a, [m, v]) => a + (m - mx) * (v - my), 0);
  const sxx = points.reduce((a, [m]) => a + (m - mx) ** 2, 0);
  return { perMin: sxy / sxx, from: my };
}

async function soakPage(app, page) {
  await app.click(await app.findElement(`nav [data-page="${page}"]`));
  await app.execute(HOOK);
  const main = app.pid();
  const samples = [];
  const errors = [];
  let webPids = new Set();
  console.log(`== ${page} page, ${minutes} min, sample every minute (sizes in MiB)`);
  console.log('min  native-rss native-pss  web-rss  web-pss  elements  console');
  for (let m = 0; m <= minutes; m++) {
    if (m > 0) await pause(SAMPLE_MS);
    const web = webProcess(main);
    webPids.add(web);
    const reloaded = await app.execute(HOOK);
    const seen = await app.execute('const k = window.__soakConsole.splice(0); return k;');
    errors.push(...seen);
    const elements = await app.execute('return document.getElementsByTagName("*").length');
    const s = { main: sizes(main), web: sizes(web), elements };
    samples.push({ nrss: s.main.rss, npss: s.main.pss, wrss: s.web.rss, wpss: s.web.pss });
    console.log(
      `${String(m).padStart(3)}  ${mib(s.main.rss).padStart(10)} ${mib(s.main.pss).padStart(10)} ` +
        `${mib(s.web.rss).padStart(8)} ${mib(s.web.pss).padStart(8)}  ${String(elements).padStart(8)}  ` +
        `${errors.length}${reloaded && m > 0 ? ' (page reloaded)' : ''}`,
    );
  }
  console.log(`-- ${page} page: growth, mean of the first ${growth(samples, 'nrss').k} samples to the last`);
  for (const [key, label] of [['nrss', 'native RSS'], ['npss', 'native PSS'], ['wrss', 'web RSS'], ['wpss', 'web PSS']]) {
    const g = growth(samples, key);
    console.log(
      `   ${label.padEnd(11)} ${mib(g.first).padStart(8)} -> ${mib(g.last).padStart(8)} MiB  ` +
        `${g.pct >= 0 ? '+' : ''}${g.pct.toFixed(1)} %  (${(g.perMin / 1024).toFixed(2)} MiB/min)`,
    );
  }
  if (samples.length > SETTLED_MIN + 2) console.log(`-- ${page} page: slope from minute ${SETTLED_MIN} on (least squares)`);
  for (const [key, label] of [['nrss', 'native RSS'], ['wrss', 'web RSS']]) {
    const fit = settledSlope(samples, key);
    if (!fit) continue;
    const pct = ((fit.perMin * 30) / fit.from) * 100;
    console.log(
      `   ${label.padEnd(11)} ${(fit.perMin / 1024).toFixed(2).padStart(6)} MiB/min  ` +
        `(${pct >= 0 ? '+' : ''}${pct.toFixed(1)} % in 30 min at that rate)`,
    );
  }
  console.log(`   web processes seen: ${webPids.size} (more than one: the web process was replaced)`);
  console.log(`   console errors and warnings: ${errors.length}`);
  for (const e of errors.slice(0, 10)) console.log(`     ${e.slice(0, 300)}`);
}

// A settings file with the period, in a configuration folder of the soak's own.
let configHome;
const env = {};
if (period) {
  configHome = mkdtempSync(join(tmpdir(), 'quorvane-soak-'));
  mkdirSync(join(configHome, 'quorvane'));
  writeFileSync(
    join(configHome, 'quorvane', 'quorvane.conf'),
    `performance_update_time=${period}\n`,
  );
  env.XDG_CONFIG_HOME = configHome;
}

const churn = startChurn();
const app = await start({ sysroot: process.env.QUORVANE_SYSROOT, env });
try {
  await app.waitFor('return document.querySelector("nav [data-page]") !== null', { timeoutMs: 60000 });
  console.log(
    `soak: ${minutes} min per page, about 50 processes a second, ` +
      `${period ? `a ${period} ms` : 'the default'} refresh period; ${readFileSync('/proc/loadavg', 'utf8').trim()} (load)`,
  );
  for (const page of pages) await soakPage(app, page);
  console.log(`soak: done; load ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  process.kill(-churn.pid, 'SIGTERM');
  await app.close();
  if (configHome) rmSync(configHome, { recursive: true, force: true });
}
