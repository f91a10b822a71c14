// The performance page in the real window, on the fixture machine (Wi-Fi and Ethernet
// interfaces, an AMD card, disks) with the fake NVML library: every sidebar entry appears and
// every detail view shows its figures. A screenshot of each view is saved for a person to see.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakeNvml, repoRoot, start } from '../../harness/app.mjs';
import { eventually, screenshots, SETTLED, VIEW_READY } from './lib/page.mjs';

const fixture = join(repoRoot, 'tests/fixtures/machine-full');
// The processor and memory files of an 8-core machine with 16.71 GB, laid over the fixture
// machine where it has none of its own.
const processorAndMemory = join(repoRoot, 'tests/fixtures/proc-ryzen7-16g');

// The entry keys of the sidebar, in order.
const ENTRIES = 'return [...document.querySelectorAll("[data-entry]")].map((e) => e.dataset.entry)';

// The texts of a view: its subtitle and every figure, by name.
const VIEW_TEXTS = `
  const view = document.querySelector('[data-view="' + arguments[0] + '"]');
  if (!view || view.style.display === 'none') return null;
  const figures = {};
  for (const f of view.querySelectorAll('[data-figure]')) figures[f.dataset.figure] = f.textContent;
  return { subtitle: view.querySelector('h2')?.textContent ?? '', figures };`;

function buildSysroot() {
  const root = mkdtempSync(join(tmpdir(), 'quorvane-performance-'));
  cpSync(fixture, root, { recursive: true, verbatimSymlinks: true });
  cpSync(processorAndMemory, root, { recursive: true, force: false, errorOnExist: false });
  return root;
}

describe('the performance page', () => {
  let app;
  let sysroot;
  before(async () => {
    sysroot = buildSysroot();
    app = await start({ sysroot, env: { LD_LIBRARY_PATH: fakeNvml } });
    await app.click(await app.findElement('nav [data-page="Performance"]'));
    mkdirSync(screenshots, { recursive: true });
  });
  after(async () => {
    await app?.close();
    if (sysroot) rmSync(sysroot, { recursive: true, force: true });
  });

  test('lists the processor, memory, graphics card, Wi-Fi, Ethernet and every disk', async () => {
    const fixed = ['CPU', 'Memory', 'GPU', 'Wi-Fi', 'Ethernet'];
    const entries = await eventually(
      () => app.execute(ENTRIES),
      (e) => e.length > 5 && fixed.every((k) => e.includes(k)),
    );
    assert.deepEqual(entries.slice(0, 5), fixed);
    assert.ok(entries.length > 5, `disk entries: ${entries}`);
  });

  const checks = {
    CPU: ({ subtitle, figures }) =>
      subtitle !== 'Fetching CPU data...' && /GHz$/.test(figures.base_speed) && /^\d+$/.test(figures.processes),
    Memory: ({ subtitle, figures }) => /^\d+ (GB|MB|KB|B)$/.test(subtitle) && /\d (GB|MB|KB|B)$/.test(figures.total),
    GPU: ({ subtitle, figures }) => subtitle !== '' && subtitle !== 'No GPU detected' && figures.clock_speed !== '',
    'Wi-Fi': ({ subtitle, figures }) => subtitle.startsWith('wl') && /\/s$/.test(figures.download) && figures.total_download !== '',
    Ethernet: ({ subtitle, figures }) =>
      /^(en|eth)/.test(subtitle) && /\/s$/.test(figures.download) && figures.total_download !== '',
  };

  test('shows the figures of every detail view', async () => {
    const entries = await app.execute(ENTRIES);
    for (const key of entries) {
      await app.click(await app.findElement(`[data-entry="${key}"]`));
      const check = checks[key] ?? (({ subtitle, figures }) => subtitle === key && /\/s$/.test(figures.read_speed));
      const texts = await eventually(
        () => app.execute(VIEW_TEXTS, [key]),
        (t) => t !== null && check(t),
      );
      assert.ok(texts && check(texts), `view ${key} shows ${JSON.stringify(texts)}`);
      // The picture once the graphs hold a few samples and nothing moves any more.
      await app.waitFor(VIEW_READY, { timeoutMs: 20000, args: [key, 3] });
      await app.waitFor(SETTLED);
      await app.screenshot(join(screenshots, `performance-${key.replace(/[^A-Za-z0-9]/g, '')}.png`));
    }
  });
});
