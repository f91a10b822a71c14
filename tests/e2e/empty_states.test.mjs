// A virtual machine without cpufreq, hwmon chips or batteries, in the real window: the sensors
// page says there is nothing to show, and the processor figures the machine lacks show a dash
// with the reason on hover. A picture of each is saved for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { repoRoot, start } from '../../harness/app.mjs';
import { screenshots } from './lib/page.mjs';

let app;
before(async () => {
  app = await start({ sysroot: join(repoRoot, 'tests/fixtures/vm-without-cpufreq') });
  mkdirSync(screenshots, { recursive: true });
});
after(() => app?.close());

const show = async (key) => {
  await app.click(await app.findElement(`nav [data-page="${key}"]`));
  await app.waitFor(`return document.querySelector('main')?.dataset.currentPage === '${key}'`);
};

test('the sensors page of a machine without sensors or batteries says so', async () => {
  await show('Sensors');
  const note = await app.waitFor(`return document.querySelector('[data-empty="sensors"]')?.textContent`);
  assert.equal(note, 'This machine reports no temperature sensors and no batteries.');
  await app.screenshot(join(screenshots, 'sensors-none.png'));
});

test('the processor figures the machine lacks show a dash and the reason', async () => {
  await show('Performance');
  await app.waitFor(`return document.querySelector('[data-view="CPU"] [data-figure="cores"]')?.textContent === '2'`);
  const figures = await app.execute(`return ['temperature', 'base_speed', 'max_speed', 'cores'].map((name) => {
    const f = document.querySelector('[data-view="CPU"] [data-figure="' + name + '"]');
    return [f.textContent, f.querySelector('[data-absent]')?.title ?? null];
  })`);
  const reason = 'This machine does not report this figure.';
  assert.deepEqual(figures, [['—', reason], ['—', reason], ['—', reason], ['2', null]]);
  await app.screenshot(join(screenshots, 'performance-cpu-absent.png'));
});
