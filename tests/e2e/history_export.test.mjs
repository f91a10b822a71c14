// The performance page's Export in the real window: the desktop's save dialog (GTK's own file
// chooser, answered through the accessibility bus as a person would answer it) and the CSV file
// it writes of the recorded range; a cancelled dialog writes nothing, a name typed without an
// extension gets .csv, and the dialog speaks the page's language.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { repoRoot, start } from '../../harness/app.mjs';
import { startSessionBus } from '../../harness/processes.mjs';

const run = promisify(execFile);


describe('Export of a past range', () => {
  let app;
  let bus;
  const answerDialog = (answer, button, window = app) =>
    run('/usr/bin/python3', [join(repoRoot, 'tests/e2e/lib/atspi_save_as.py'), String(window.pid()), answer, ...(button ? [button] : [])], {
      env: { ...process.env, DISPLAY: window.display, DBUS_SESSION_BUS_ADDRESS: bus.address },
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

  test('a name typed without an extension is saved as .csv', async () => {
    const typed = join(app.scratch, 'typed');
    await app.click(await app.findElement('[data-view="CPU"] [data-export]'));
    await answerDialog(typed);
    // The earlier test's status goes at the click; this one's comes once the file is written.
    await app.waitFor(
      `return document.querySelector("[data-view=CPU] [data-export-status]")?.textContent === ${JSON.stringify(`Saved to ${typed}.csv`)}`,
      { timeoutMs: 30000 },
    );
    assert.ok(existsSync(`${typed}.csv`));
    assert.ok(!existsSync(typed));
  });

  test('the dialog speaks the language of the page', async () => {
    // A settings file that chooses German; the program's own locale stays C.
    const config = join(app.scratch, 'german');
    mkdirSync(join(config, 'quorvane'), { recursive: true });
    writeFileSync(join(config, 'quorvane', 'quorvane.conf'), 'language=de\n');
    const german = await start({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address, GTK_USE_PORTAL: '0', LANG: 'C', XDG_CONFIG_HOME: config } });
    try {
      await german.click(await german.findElement('nav [data-page="Performance"]'));
      await german.click(await german.findElement('[data-view="CPU"] [data-range="15m"]'));
      await german.click(await german.findElement('[data-view="CPU"] [data-export]'));
      // Its Cancel button is found by its German name, "Abbrechen".
      const { stdout } = await answerDialog('--cancel', 'Abbrechen', german);
      assert.equal(stdout.trim(), 'Verlauf exportieren');
    } finally {
      await german.close();
    }
  });
});
