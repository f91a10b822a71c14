// Starts the real program for an end-to-end test, the tour or a bench: its own Xvfb display,
// WebKitWebDriver on a free port, a WebDriver session that launches the program binary with
// QUORVANE_AUTOMATION=1, and a fresh, empty XDG_CONFIG_HOME. close() tears all of it down.
//
//   const app = await start({ sysroot: 'tests/fixtures/...', env: { LANG: 'C' } });
//   await app.waitFor('return document.querySelector("#root").childElementCount > 0');
//   await app.click(await app.findElement('nav a'));
//   await app.screenshot('/tmp/page.png');
//   await app.close();
//
// QV_APP_BINARY overrides the program (default: build/src/app/quorvane of this checkout).
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort, stop } from './processes.mjs';
import { until } from './wait.mjs';
import { Session, waitForDriver } from './webdriver.mjs';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const appBinary = process.env.QV_APP_BINARY ?? join(repoRoot, 'build/src/app/quorvane');
// The fake NVML library the native tests build, for a graphics card on the fixture machine
// (through LD_LIBRARY_PATH); QV_FAKE_NVML_DIR overrides it.
export const fakeNvml = process.env.QV_FAKE_NVML_DIR ?? join(repoRoot, 'build/tests/fake_nvml');


// Xvfb picks a free display itself and writes its number on the descriptor given by -displayfd.
// -noreset: by default the server resets when its last client leaves, and a reset closes a
// client that is still in the middle of connecting. A test that polls with xwininfo while the
// program opens its display would then see the program fail with "no display" now and then.
export function startXvfb() {
  return new Promise((resolveX, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolveX({ display: `:${text.trim()}`, process: xvfb });
    });
  });
}


// Process ids whose parent is `pid`.
export function childPids(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) children.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return children;
}

// Every process below `pid`, deepest first.
export function descendants(pid) {
  return childPids(pid).flatMap((child) => [...descendants(child), child]);
}

export function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

const NUDGE_START = `
  const spot = document.createElement('div');
  spot.id = '__qv_paint_nudge';
  spot.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;z-index:2147483647;pointer-events:none';
  document.documentElement.appendChild(spot);
  let n = 0;
  window.__qvPaintNudge = setInterval(() => { spot.style.background = n++ % 2 ? '#00000003' : '#00000005'; }, 50);`;
const NUDGE_STOP = `
  clearInterval(window.__qvPaintNudge);
  document.getElementById('__qv_paint_nudge')?.remove();`;

// Starts the program under WebDriver. `env` adds to (or, with undefined values, removes from)
// the program's environment; `sysroot` sets QUORVANE_SYSROOT; `args` are the program's options.
export async function start({ env = {}, sysroot, args = [] } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'quorvane-e2e-'));
  const configHome = join(scratch, 'config');  // exists and is empty, as on a first start
  mkdirSync(configHome);
  let xvfb;
  let driver;
  let session;
  try {
    xvfb = await startXvfb();
    const port = await freePort();
    const appEnv = {
      ...process.env,
      DISPLAY: xvfb.display,
      XDG_CONFIG_HOME: configHome,
      // The window records the history: into the scratch folder, never the user's own.
      XDG_STATE_HOME: join(scratch, 'state'),
      QUORVANE_AUTOMATION: '1',
      ...(sysroot ? { QUORVANE_SYSROOT: resolve(sysroot) } : {}),
      ...env,
    };
    delete appEnv.WAYLAND_DISPLAY;
    for (const [k, v] of Object.entries(appEnv)) if (v === undefined) delete appEnv[k];
    // The driver passes its environment on to the program it launches.
    driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: appEnv, stdio: ['ignore', 'pipe', 'pipe'] });
    const output = [];
    driver.stdout.on('data', (c) => output.push(c));
    driver.stderr.on('data', (c) => output.push(c));
    const baseUrl = `http://127.0.0.1:${port}`;
    // Generous limits: on a machine busy with a build, WebKit takes its time to start.
    await waitForDriver(baseUrl, 30000);
    session = await Session.create(baseUrl, {
      'webkitgtk:browserOptions': { binary: appBinary, args },
    });

    const app = {
      session,
      display: xvfb.display,
      configHome,
      scratch,
      // Everything the driver and the program wrote on their standard output and error.
      output: () => Buffer.concat(output).toString(),
      pid: () => childPids(driver.pid).find((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'quorvane'),
      execute: (script, args) => session.execute(script, args),
      executeAsync: (script, args) => session.executeAsync(script, args),
      findElement: (css) => session.findElement(css),
      click: (element) => session.click(element),
      sendKeys: (element, text) => session.sendKeys(element, text),
      title: () => session.title(),
      url: () => session.url(),
      // The view draws without composited layers, and WebKit answers a screenshot only after
      // its next paint: on a page whose figures do not change (a fixture machine) that paint
      // never comes. A 1-pixel spot in the corner, flickering between 1% and 2% black while
      // the shot is taken, keeps the view painting without showing in the picture.
      async screenshot(path) {
        await session.execute(NUDGE_START);
        const png = await session.screenshot().finally(() => session.execute(NUDGE_STOP).catch(() => {}));
        if (path) writeFileSync(path, png);
        return png;
      },
      // Polls a script until it returns a truthy value, which it gives back.
      waitFor(script, { timeoutMs = 10000, args = [] } = {}) {
        return until(script, () => session.execute(script, args), { timeoutMs, intervalMs: 100 });
      },
      async close() {
        await session.delete().catch(() => {});
        await stop(driver);
        await stop(xvfb.process);
        rmSync(scratch, { recursive: true, force: true });
      },
    };
    // findElement waits up to 5 s for its element to appear (the page draws after its first
    // command replies). A script runs only once the document has loaded and the page is free
    // to run it; on a machine busy with builds the first load alone can pass 10 s, so scripts
    // and loads get 30 s, as long as the first wait below.
    await session.setTimeouts({ implicit: 5000, script: 30000, pageLoad: 30000 });
    // The first document may still be loading when the session opens.
    await app.waitFor('return document.readyState === "complete" && location.protocol === "quorvane:"', {
      timeoutMs: 30000,
    });
    return app;
  } catch (error) {
    if (session) await session.delete().catch(() => {});
    await stop(driver);
    await stop(xvfb?.process);
    rmSync(scratch, { recursive: true, force: true });
    throw error;
  }
}
