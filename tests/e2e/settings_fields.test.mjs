// The update-time fields in the real window, typed into with real keystrokes: select all and a
// new period, emptying the field, a text that is no period, and leaving a marked field. Every
// period typed reaches the settings file; nothing else does.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { start } from '../../harness/app.mjs';
import { eventually, screenshots } from './lib/page.mjs';

const CONTROL = '\uE009';
const BACKSPACE = '\uE003';
const TAB = '\uE004';
const FIELD = '[data-setting="processes_update_time"]';

let app;
let settingsFile;
before(async () => {
  app = await start();
  settingsFile = join(app.configHome, 'quorvane', 'quorvane.conf');
});
after(() => app?.close());

const saved = () => readFileSync(settingsFile, 'utf8').match(/^processes_update_time=(.*)$/m)?.[1];
const fieldState = () =>
  app.execute(`const f = document.querySelector('${FIELD}');
    return { text: f.value, marked: f.getAttribute('aria-invalid') === 'true',
             border: getComputedStyle(f).borderTopColor }`);

// Keys pressed and let go one after the other; a key of `held` stays down over `keys`.
async function press(keys, held = null) {
  const actions = [];
  if (held) actions.push({ type: 'keyDown', value: held });
  for (const key of keys) actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
  if (held) actions.push({ type: 'keyUp', value: held });
  await app.session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

async function waitForSaved(value) {
  assert.equal(await eventually(saved, (v) => v === value, { timeoutMs: 10000, intervalMs: 100 }), value);
}

test('an update-time field keeps what is typed and saves only whole periods', async () => {
  await app.click(await app.findElement('nav [data-page="Config"]'));
  await app.waitFor(`return document.querySelector('${FIELD}')?.value === '2000'`);
  await app.click(await app.findElement(FIELD));

  // Select all, then 1500: the field reads 1500 and so does the settings file.
  await press(['a'], CONTROL);
  await press(['1', '5', '0', '0']);
  assert.deepEqual(await fieldState().then((s) => [s.text, s.marked]), ['1500', false]);
  await waitForSaved('1500');

  // Select all and Backspace empty the field; it is marked and the file keeps 1500.
  await press(['a'], CONTROL);
  await press([BACKSPACE]);
  let state = await fieldState();
  assert.deepEqual([state.text, state.marked], ['', true]);
  assert.equal(state.border, 'rgb(255, 107, 107)');

  // Digits one by one: marked until they make a period.
  await press(['9']);
  assert.deepEqual(await fieldState().then((s) => [s.text, s.marked]), ['9', true]);
  await press(['9', '9']);
  assert.deepEqual(await fieldState().then((s) => [s.text, s.marked]), ['999', true]);
  mkdirSync(screenshots, { recursive: true });
  await app.screenshot(join(screenshots, 'settings-field-marked.png'));

  // Leaving the marked field puts the last saved period back.
  await press([TAB]);
  state = await fieldState();
  assert.deepEqual([state.text, state.marked], ['1500', false]);
  assert.equal(saved(), '1500');

  // A 0 typed after the period: 15000 is a period, kept as typed and saved.
  await app.click(await app.findElement(FIELD));
  await press(['\uE010']); // End
  await press(['0']);
  assert.deepEqual(await fieldState().then((s) => [s.text, s.marked]), ['15000', false]);
  await waitForSaved('15000');

  // One more digit past the longest period a timer can wait: marked, not saved.
  await press(['a'], CONTROL);
  await press([...'2147483648']);
  assert.deepEqual(await fieldState().then((s) => [s.text, s.marked]), ['2147483648', true]);
  await press([BACKSPACE, '7']);
  assert.deepEqual(await fieldState().then((s) => [s.text, s.marked]), ['2147483647', false]);
  await waitForSaved('2147483647');
});
