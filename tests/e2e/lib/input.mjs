// Pointer and keyboard input through WebDriver's actions, for what an element click cannot do:
// a right click, a double click, keys pressed on whatever has the focus; and a key WebDriver
// cannot send, pressed through the X server.
//
//   await rightClick(app, await app.findElement('tbody tr.row td'));
//   await pressKeys(app, KEYS.Delete);
//   await pressKeys(app, [KEYS.Shift, KEYS.F10]);   // held together
//   pressXKey(app, 'Menu');
import { execFileSync } from 'node:child_process';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

// The WebDriver key codes (https://www.w3.org/TR/webdriver2/#keyboard-actions).
export const KEYS = {
  Enter: '\uE007',
  Escape: '\uE00C',
  Delete: '\uE017',
  Shift: '\uE008',
  F10: '\uE03A',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};

const mouse = (...actions) => ({ type: 'pointer', id: 'input-mouse', parameters: { pointerType: 'mouse' }, actions });
const moveTo = (element) => ({ type: 'pointerMove', duration: 0, origin: { [ELEMENT_KEY]: element }, x: 0, y: 0 });
const press = (button) => [{ type: 'pointerDown', button }, { type: 'pointerUp', button }];

async function perform(app, actions) {
  await app.session.call('POST', '/actions', { actions });
  await app.session.call('DELETE', '/actions');
}

/** A right click on the middle of `element`. */
export function rightClick(app, element) {
  return perform(app, [mouse(moveTo(element), ...press(2))]);
}

/** Two left clicks on the middle of `element`, close enough together to count as a double click. */
export function doubleClick(app, element) {
  return perform(app, [mouse(moveTo(element), ...press(0), ...press(0))]);
}

/**
 * Presses keys one after the other on the focused element; an array of keys is a chord, held
 * down in order and released in reverse.
 */
export async function pressKeys(app, ...keys) {
  const actions = [];
  for (const key of keys) {
    const chord = Array.isArray(key) ? key : [key];
    for (const k of chord) actions.push({ type: 'keyDown', value: k });
    for (const k of [...chord].reverse()) actions.push({ type: 'keyUp', value: k });
  }
  await perform(app, [{ type: 'key', id: 'input-keys', actions }]);
}

/**
 * Presses a key, named by its X keysym ("Menu"), as a keyboard would: through the X server's test
 * extension (xdotool), into the window that has the focus on the app's display. For the keys
 * WebDriver has no code for: the Menu key is not in the W3C key table, and WebKitWebDriver hands
 * the page codes past that table (such as \uE067) as "Unidentified".
 */
export function pressXKey(app, keysym) {
  execFileSync('xdotool', ['key', keysym], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
}
