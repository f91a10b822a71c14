// Waiting, for the tests, the tour and the benches: on a condition read in this process (until,
// eventually), on the page (scripts for app.waitFor: SETTLED, VIEW_READY), and a pause for the
// few places where time itself has to pass.
//
//   await until('the recorder to hold the lock', () => span().recorder === 'service');
//   const names = await eventually(readNames, (n) => n.length > 0);   // the last value, accepted or not
//   await app.waitFor(SETTLED);

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Reads `read` (sync or async) every `intervalMs` until `accept` takes its value or `timeoutMs`
// have passed; always reads once more after the limit is reached.
async function poll(read, accept, timeoutMs, intervalMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (accept(value)) return { value, accepted: true };
    if (Date.now() > end) return { value, accepted: false };
    await pause(intervalMs);
  }
}

// Polls `read` until it gives a truthy value, which it gives back; throws "timed out waiting for
// <what>" after `timeoutMs` (generous by default: on a machine busy with builds WebKit takes its
// time to start). `what` may be a function, asked for its text only on a timeout.
export async function until(what, read, { timeoutMs = 60000, intervalMs = 200 } = {}) {
  const { value, accepted } = await poll(read, Boolean, timeoutMs, intervalMs);
  if (accepted) return value;
  throw new Error(`timed out waiting for ${typeof what === 'function' ? what() : what}`);
}

// Polls `read` until `accept` takes its value or `timeoutMs` pass, and gives the last value either
// way: the caller's assertion then shows what was there instead.
export async function eventually(read, accept, { timeoutMs = 15000, intervalMs = 200 } = {}) {
  return (await poll(read, accept, timeoutMs, intervalMs)).value;
}

// Resolves with what `ended` (a child's exit promise) resolves with, or 'still running' once
// `timeoutMs` have passed.
export const endedWithin = (ended, timeoutMs = 15000) =>
  Promise.race([ended, pause(timeoutMs).then(() => 'still running')]);

// Page script: no finite animation or transition is running (a spinner that turns for ever does
// not count), so a picture shows the page as it stays.
export const SETTLED = `return document.getAnimations().every((a) =>
  a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity)`;

// Page script: true once the performance view of `arguments[0]` is shown, its figures have
// arrived and its graph and every sidebar graph hold `arguments[1]` samples.
export const VIEW_READY = `
  const [key, samples] = arguments;
  const view = [...document.querySelectorAll('[data-view]')].find((v) => v.dataset.view === key);
  if (!view || view.style.display === 'none' || view.offsetHeight === 0) return false;
  if (key === 'CPU' && view.textContent.includes('Fetching CPU data')) return false;
  const graphs = [...view.querySelectorAll('[data-graph]'), ...document.querySelectorAll('[data-entry] [data-graph]')];
  return graphs.length > 1 && graphs.every((g) => (g.dataset.labels ?? '').split(' ').filter(Boolean).length >= samples);`;
