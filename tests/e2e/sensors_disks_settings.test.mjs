// The settings, sensors and disks pages in the real window with the real native side, on the
// fixture machine and a fresh settings directory: edits on the settings page reach the settings
// file at once, the reset brings back the file of a first start, and the sensors page shows the
// fixture's chips and batteries. A screenshot of each page is saved for a person to look at.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { repoRoot, start } from '../../harness/app.mjs';
import { eventually, screenshots, SETTLED } from './lib/page.mjs';

const fixture = join(repoRoot, 'tests/fixtures/machine-full');
const hasSensors = ['sys/class/hwmon', 'sys/class/power_supply'].every((d) => existsSync(join(fixture, d)));

// What the colour chooser does when the user picks a colour: a new value and an input event.
const PICK_COLOR = `
  const input = document.querySelector('[data-setting="' + arguments[0] + '"]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[1]);
  input.dispatchEvent(new Event('input', { bubbles: true }));`;
const FIELD_VALUE = `return document.querySelector('[data-setting="' + arguments[0] + '"]')?.value ?? null`;

describe('the settings, sensors and disks pages', () => {
  let app;
  let settingsFile;
  const fileText = () => readFileSync(settingsFile, 'utf8');
  const setting = (key) => fileText().match(new RegExp(`^${key}=(.*)$`, 'm'))?.[1];
  const show = async (key) => {
    await app.click(await app.findElement(`nav [data-page="${key}"]`));
    await app.waitFor(`return document.querySelector('main')?.dataset.currentPage === '${key}'`);
  };
  const picture = async (name) => {
    await app.waitFor(SETTLED); // fills and bars finish growing
    await app.screenshot(join(screenshots, name));
  };

  before(async () => {
    app = await start({ sysroot: fixture });
    settingsFile = join(app.configHome, 'quorvane', 'quorvane.conf');
    mkdirSync(screenshots, { recursive: true });
  });
  after(() => app?.close());

  test('a colour and a period changed on the settings page reach the settings file at once', async () => {
    await show('Config');
    await app.waitFor(`return document.querySelector('[data-setting="sensors_update_time"]')?.value === '2000'`);
    const firstStart = fileText();
    await picture('settings.png');

    await app.execute(PICK_COLOR, ['heatbar_color_three', '#123456']);
    assert.equal(await eventually(() => setting('heatbar_color_three'), (v) => v === '#123456'), '#123456');
    // Typed at the end of 2000: 20000.
    await app.sendKeys(await app.findElement('[data-setting="sensors_update_time"]'), '0');
    assert.equal(await eventually(() => setting('sensors_update_time'), (v) => v === '20000'), '20000');
    assert.equal(await app.execute(FIELD_VALUE, ['sensors_update_time']), '20000');

    await app.click(await app.findElement('[data-reset]'));
    assert.equal(await eventually(fileText, (t) => t === firstStart), firstStart);
    const period = await eventually(
      () => app.execute(FIELD_VALUE, ['sensors_update_time']),
      (v) => v === '2000',
    );
    assert.equal(period, '2000');
    assert.equal(await app.execute(FIELD_VALUE, ['heatbar_color_three']), '#66ff00');
  });

  test('the disks page shows the fixture machine\'s disks', async () => {
    await show('Disks');
    const names = await eventually(
      () => app.execute(`return [...document.querySelectorAll('[data-disk]')].map((d) => d.dataset.disk)`),
      (n) => n.length > 0,
    );
    assert.ok(names.length > 0, 'no disk box');
    await picture('disks.png');
  });

  test('the sensors page shows the chips and both batteries', { skip: !hasSensors && 'the fixture has no hwmon chips or batteries' }, async () => {
    await show('Sensors');
    const titles = await eventually(
      () => app.execute(`return [...document.querySelectorAll('[data-box] h2')].map((h) => h.textContent)`),
      (t) => t.includes('Battery 2') && t.length > 3,
    );
    assert.deepEqual(titles.slice(0, 2), ['Battery 1', 'Battery 2']);
    const chips = await app.execute(`return document.querySelectorAll('[data-box="chip"]').length`);
    assert.ok(chips >= 2, `chip boxes: ${titles}`);
    await picture('sensors.png');
  });
});
