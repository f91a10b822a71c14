// The graphics card view's list of processes in the real window, on the fixture machine with
// the fake NVML library answering per-process figures: the processes using the card, busiest
// first, named from their details. A screenshot is saved for a person to see.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakeNvml, repoRoot, start } from '../../harness/app.mjs';
import { eventually, screenshots, SETTLED } from './lib/page.mjs';

const fixture = join(repoRoot, 'tests/fixtures/machine-full');

// Each listed process as "name (pid) | busy | memory".
const ROWS = `
  const view = document.querySelector('[data-view="GPU"]');
  if (!view || view.style.display === 'none') return null;
  return [...view.querySelectorAll('[data-gpu-process]')].map((row) =>
    [...row.querySelectorAll('td')].map((td) => td.textContent).join(' | '));`;

describe('the graphics card view lists the processes using the card', () => {
  let app;
  let sysroot;
  before(async () => {
    sysroot = mkdtempSync(join(tmpdir(), 'quorvane-gpu-processes-'));
    cpSync(fixture, sysroot, { recursive: true, verbatimSymlinks: true });
    app = await start({
      sysroot,
      env: {
        LD_LIBRARY_PATH: fakeNvml,
        // firefox-esr (2044) computes and draws; systemd-resolve (588) only decodes video.
        FAKE_NVML_COMPUTE: '2044:268435456',
        FAKE_NVML_GRAPHICS: '2044:134217728',
        FAKE_NVML_SAMPLES: '2044:30:0:0,588:0:0:4',
      },
    });
    await app.click(await app.findElement('nav [data-page="Performance"]'));
    mkdirSync(screenshots, { recursive: true });
  });
  after(async () => {
    await app?.close();
    if (sysroot) rmSync(sysroot, { recursive: true, force: true });
  });

  test('busiest first, with their names, busy shares and memory', async () => {
    await app.click(await app.findElement('[data-entry="GPU"]'));
    const expected = (rows) =>
      rows?.length === 2 &&
      /^firefox-esr.* \(2044\) \| 30\.0 % \| 256\.00 Mb$/.test(rows[0]) &&
      /^systemd-resolve.* \(588\) \| 4\.0 % \| —$/.test(rows[1]);
    const rows = await eventually(() => app.execute(ROWS), expected);
    assert.ok(expected(rows), `the list shows ${JSON.stringify(rows)}`);
    await app.waitFor(SETTLED);
    await app.screenshot(join(screenshots, 'performance-GPU-processes.png'));
  });
});
