// The process table's GPU and GPU memory columns in the real window: the fixture machine with
// the fake NVML library, the two columns turned on in the settings file, and each process that
// get_gpu_processes names showing its figures in its row.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakeNvml, repoRoot, start } from '../../harness/app.mjs';
import { screenshots } from './lib/page.mjs';

const fixture = join(repoRoot, 'tests/fixtures/machine-full');

// Calls a command as the page does and gives its answer (or throws its error text).
const CALL = `
  const [cmd, args, done] = arguments;
  const ok = 9100 + Math.floor(Math.random() * 1000) * 2, fail = ok + 1;
  window['_' + ok] = (value) => done({ value });
  window['_' + fail] = (error) => done({ error: String(error) });
  window.__quorvane_post({ cmd, callback: ok, error: fail, ...args });`;
async function call(app, cmd, args = {}) {
  const { value, error } = await app.executeAsync(CALL, [cmd, args]);
  if (error !== undefined) throw new Error(`${cmd}: ${error}`);
  return value;
}

// A size as the table writes it (two decimals, the largest unit with a whole part).
function sizeText(bytes) {
  const kb = bytes / 1024;
  if (kb >= 1024 * 1024) return `${(kb / 1024 / 1024).toFixed(2)} Gb`;
  if (kb >= 1024) return `${(kb / 1024).toFixed(2)} Mb`;
  if (kb >= 1) return `${kb.toFixed(2)} Kb`;
  return `${bytes.toFixed(2)} B`;
}

describe('the GPU columns', { skip: !existsSync(fakeNvml) && 'no fake NVML library built' }, () => {
  let app;
  before(async () => {
    app = await start({
      sysroot: fixture,
      env: {
        LD_LIBRARY_PATH: fakeNvml,
        // firefox-esr (2044) computes and draws; systemd-resolve (588) only decodes video.
        FAKE_NVML_COMPUTE: '2044:268435456',
        FAKE_NVML_GRAPHICS: '2044:134217728',
        FAKE_NVML_SAMPLES: '2044:30:0:0,588:0:0:4',
      },
    });
    mkdirSync(screenshots, { recursive: true });
    await app.waitFor('return document.querySelectorAll("tbody tr.row").length > 0', { timeoutMs: 30000 });
  });
  after(() => app?.close());

  test('turned on in the settings, they show each process’s use of the card', async () => {
    // Not asked for while no GPU column shows.
    const configs = await call(app, 'get_configs');
    assert.ok(!configs.processes_table_values.some((v) => v.startsWith('gpu_')), 'off by default');
    const section = Object.fromEntries(Object.entries(configs).filter(([k]) => k.startsWith('processes_')));
    const values = ['pid', 'name', 'gpu_usage', 'gpu_memory'];
    await call(app, 'set_processes_configs', { configs: { ...section, processes_table_values: values } });
    assert.deepEqual((await call(app, 'get_configs')).processes_table_values, values);
    await app.execute('setTimeout(() => location.reload(), 0)');
    await app.waitFor(
      `return [...document.querySelectorAll('thead th')].map((th) => th.textContent).join('|') === 'PID|Name|GPU|GPU Memory'`,
      { timeoutMs: 30000 },
    );

    // The fake card's processes that the fixture machine lists, with the figures the command
    // gives; the table adds up a process's cards.
    const used = await call(app, 'get_gpu_processes');
    assert.ok(used.length > 0, 'the fake NVML names processes');
    const memory = new Map();
    for (const { pid, memory: bytes } of used) if (bytes !== null) memory.set(String(pid), (memory.get(String(pid)) ?? 0) + bytes);
    const shown = await app.waitFor(
      `const rows = [...document.querySelectorAll('tbody tr.row')].map((tr) => [tr.dataset.pid, tr.cells[2].textContent, tr.cells[3].textContent]);
       const mine = rows.filter((r) => arguments[0].includes(r[0]));
       return mine.length > 0 && mine.every((r) => r[2] !== '') ? rows : null;`,
      { timeoutMs: 30000, args: [[...memory.keys()]] },
    );
    for (const [pid, , gpuMemory] of shown.filter((r) => memory.has(r[0]))) {
      assert.equal(gpuMemory, sizeText(memory.get(pid)), `the GPU memory of ${pid}`);
    }
    // The busy share, once the card has an earlier reading: firefox-esr's 30 %.
    const busy = await app.waitFor(
      `return [...document.querySelectorAll('tbody tr.row')].find((tr) => tr.dataset.pid === '2044')?.cells[2].textContent || null`,
      { timeoutMs: 30000 },
    );
    assert.match(busy, /^\d+\.\d\d %$/);
    // A process that uses no card has empty cells, not zeros.
    const idle = shown.find((r) => !used.some((u) => String(u.pid) === r[0]));
    assert.deepEqual(idle?.slice(1), ['', '']);
    await app.screenshot(join(screenshots, 'processes-gpu.png'));
  });
});
