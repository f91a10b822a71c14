#!/usr/bin/env node
// The web process's processor use while the performance page is shown, in the real window
// under Xvfb: utime + stime of the WebKitWebProcess from /proc/<pid>/stat over a window of
// SECONDS (default 60), next to the same figure while an idle page (settings placeholder or
// whatever page is at "Disks") is shown. Prints figures; never fails on a slow machine.
//
//   node bench/performance_page_cpu.mjs [SECONDS]
// QUORVANE_SYSROOT is passed on (e.g. tests/fixtures/machine-full); LD_LIBRARY_PATH too.
import { readFileSync } from 'node:fs';
import { descendants, start } from '../harness/app.mjs';
import { pause } from '../harness/wait.mjs';

const seconds = Number(process.argv[2] ?? 60);
const TICKS = 100; // sysconf(_SC_CLK_TCK) on Linux x86-64

// utime + stime: fields 14 and 15 of proc(5), 12 and 13 after the command name.
function ticks(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

const comm = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

async function measure(app, label) {
  const web = descendants(app.pid()).find((pid) => comm(pid).startsWith('WebKitWebProces'));
  const main = app.pid();
  const a = { web: ticks(web), main: ticks(main), t: process.hrtime.bigint() };
  await pause(seconds * 1000);
  const b = { web: ticks(web), main: ticks(main), t: process.hrtime.bigint() };
  const wall = Number(b.t - a.t) / 1e9;
  const pct = (ticks) => ((100 * ticks) / TICKS / wall).toFixed(1);
  console.log(
    `${label}: WebKitWebProcess (pid ${web}) ${pct(b.web - a.web)}% of one core ` +
      `(${b.web - a.web} ticks in ${wall.toFixed(1)} s); quorvane ${pct(b.main - a.main)}%`,
  );
}

const app = await start({ sysroot: process.env.QUORVANE_SYSROOT });
try {
  await app.waitFor('return document.querySelector("nav [data-page=\\"Performance\\"]") !== null');
  await app.click(await app.findElement('nav [data-page="Disks"]'));
  await pause(3000); // the page switch and its first answers settle before the measure
  await measure(app, 'disks page');
  await app.click(await app.findElement('nav [data-page="Performance"]'));
  await pause(5000); // as above, the performance page's graphs starting up included
  const entries = await app.execute('return document.querySelectorAll("[data-entry]").length');
  await measure(app, `performance page (${entries} sidebar entries)`);
} finally {
  await app.close();
}
