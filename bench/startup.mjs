#!/usr/bin/env node
// Start-up: from the program's launch to the processes page's first rows on screen, beside the
// time the page's document began to load (the web process started and asked for it) and the
// time the page itself was ready (its document loaded and its script run), over several launches of the real
// window under Xvfb. The launch is the program's start time (/proc/<pid>/stat field 22); the
// page's times are its own timeline (performance.timeOrigin plus the navigation entry and the
// mark the table leaves when it first draws rows), on the same wall clock. Prints each run and
// the medians; never fails on a figure.
//
//   node bench/startup.mjs [RUNS]      (after scripts/build; QV_APP_BINARY for another build)
// QV_BENCH_SLEEPERS=N starts N extra sleeping processes first, so the first table is as long
// as on a busy desktop (bench/overhead runs it among its own 1,000).
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { start } from "../harness/app.mjs";

const runs = Number(process.argv[2] ?? 5);
const TICKS = 100; // sysconf(_SC_CLK_TCK) on Linux x86-64
const bootMs =
  Number(/^btime (\d+)$/m.exec(readFileSync("/proc/stat", "utf8"))[1]) * 1000;

function launchedAtMs(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
  return bootMs + (Number(fields[19]) * 1000) / TICKS; // field 22, starttime
}

// A build whose table leaves no mark (an earlier one) is timed when a poll first finds a row:
// up to the poll's 100 ms late.
const PAGE_TIMES = `
  const mark = performance.getEntriesByName('quorvane:first-rows')[0];
  const nav = performance.getEntriesByType('navigation')[0];
  const polled = document.querySelector('tbody tr.row') ? performance.now() : null;
  if (!mark && polled === null) return null;
  return {
    origin: performance.timeOrigin,
    ready: nav ? nav.domContentLoadedEventEnd : null,
    rows: mark ? mark.startTime : polled,
    marked: Boolean(mark),
  };`;

const sleepers = Array.from({ length: Number(process.env.QV_BENCH_SLEEPERS ?? 0) }, () =>
  spawn("sleep", ["100000"], { stdio: "ignore" }),
);
// Killed at the end, and on an early exit; they never hold the bench open.
const endSleepers = () => sleepers.forEach((s) => s.kill());
process.on("exit", endSleepers);
sleepers.forEach((s) => s.unref());

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const loading = [];
const ready = [];
const rows = [];
console.log(
  `startup: ${runs} launches, load ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`,
);
for (let i = 0; i < runs; ++i) {
  const app = await start({ env: { LANG: "C" } });
  try {
    const times = await app.waitFor(PAGE_TIMES, { timeoutMs: 30000 });
    const launched = launchedAtMs(app.pid());
    const l = times.origin - launched;
    const r = times.origin + times.ready - launched;
    const f = times.origin + times.rows - launched;
    loading.push(l);
    ready.push(r);
    rows.push(f);
    console.log(
      `run ${i + 1}: page loading ${(l / 1000).toFixed(3)} s, ready ${(r / 1000).toFixed(3)} s, ` +
        `first rows ${(f / 1000).toFixed(3)} s after launch` +
        (times.marked ? "" : " (polled)"),
    );
  } finally {
    await app.close();
  }
}
console.log(
  `median: page loading ${(median(loading) / 1000).toFixed(3)} s, ready ${(median(ready) / 1000).toFixed(3)} s, first rows ${(median(rows) / 1000).toFixed(3)} s ` +
    `(goal: first rows within 0.5 s); the launch time has the kernel's 10 ms resolution`,
);
endSleepers();
