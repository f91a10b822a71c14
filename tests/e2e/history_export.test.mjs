// The performance page's Export in the real window: the desktop's save dialog (GTK's own file
// chooser, answered through the accessibility bus as a person would answer it) and the CSV file
// it writes of the recorded range; a cancelled dialog writes nothing.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { repoRoot, start } from '../../harness/app.mjs';
import { startSessionBus } from '../../harness/processes.mjs';

const run = promisify(execFile);


describe('Export of a past range', () => {
  let app;
  let bus;
  const answerDialog = (answer) =>
    run('/usr/bin/python3', [join(repoRoot, 'tests/e2e/lib/atspi_save_as.py'), String(app.pid()), answer], {
      env: { ...process.env, DISPLAY: app.display, DBUS_SESSION_BUS_ADDRESS: bus.address },
      timeout: 90000,
    });
  const status = () =>
    app.execute('return document.querySelector("[data-view=CPU] [data-export-status]")?.textContent ?? null');

  before(async () => {
    bus = await startSessionBus({ detached: true });
    app = await start({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address, GTK_USE_PORTAL: '0' } });
    await app.click(await app.findElement('nav [data-page="Performance"]'));
    await app.click(await app.findElement('[data-view="CPU"] [data-range="15m"]'));
    // A few samples recorded since the window opened.
    await app.waitFor(
      `const g = document.querySelector('[data-view="CPU"] [data-past-graph]');
       return g && g.dataset.state === 'ready' && (g.dataset.times ?? '').split(' ').length >= 3`,
      { timeoutMs: 60000 },
    );
  });
  after(async () => {
    await app?.close();
    if (bus && bus.process.exitCode === null) process.kill(-bus.process.pid, 'SIGTERM');
  });

  test('a cancelled dialog writes nothing and says nothing', async () => {
    await app.click(await app.findElement('[data-view="CPU"] [data-export]'));
    const { stdout } = await answerDialog('--cancel');
    assert.equal(stdout.trim(), 'Export the history');
    // The button is usable again once the command has answered (null).
    await app.waitFor('return !document.querySelector("[data-view=CPU] [data-export]").disabled', { timeoutMs: 20000 });
    assert.equal(await status(), null);
  });

  test('the chosen file holds the range as CSV, and the page says where it went', async () => {
    const saved = join(app.scratch, 'history.csv');
    await app.click(await app.findElement('[data-view="CPU"] [data-export]'));
    await answerDialog(saved);
    await app.waitFor('return !!document.querySelector("[data-view=CPU] [data-export-status]")', { timeoutMs: 30000 });
    assert.equal(await status(), `Saved to ${saved}`);
    assert.ok(existsSync(saved));
    const lines = readFileSync(saved, 'utf8').trim().split('\n');
    const header = lines[0].split(',');
    assert.deepEqual(header.slice(0, 3), ['time', 'time_ms', 'period_ms']);
    assert.ok(header.includes('cpu'), header.join(','));
    assert.ok(lines.length >= 4, `${lines.length} lines`);
    const times = lines.slice(1).map((l) => Number(l.split(',')[1]));
    const from = Date.now() - 20 * 60_000;
    assert.ok(times.every((t) => t > from && t <= Date.now()), times.join(' '));
  });
});
