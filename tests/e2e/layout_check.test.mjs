// The window's smallest size, and the layout check the tour runs on every page
// (harness/layout.mjs): that it finds text that does not fit or is drawn over other text, and lets
// pass text cut on purpose with an ellipsis whose whole text shows on hover.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { start } from '../../harness/app.mjs';
import { LAYOUT_FAULTS } from '../../harness/layout.mjs';

// Puts a box of test elements in place of the page, each given as [style, title or null, text].
const ADD_SAMPLES = `
  document.querySelector('.app').style.display = 'none';
  const box = document.createElement('div');
  box.id = 'layout-samples';
  box.style.cssText = 'position: fixed; left: 0; top: 100px; width: 300px; height: 200px; background: #000; color: #fff; z-index: 5000';
  for (const [style, title, text] of arguments[0]) {
    const el = document.createElement('div');
    el.style.cssText = style;
    if (title) el.title = title;
    el.textContent = text;
    box.appendChild(el);
  }
  document.getElementById('root').appendChild(box);`;
const REMOVE_SAMPLES = `
  document.getElementById('layout-samples')?.remove();
  document.querySelector('.app').style.display = '';`;

const LONG = 'Zwischengespeichert';
const cut = 'width: 60px; overflow: hidden; white-space: nowrap;';

describe('the layout', () => {
  let app;
  before(async () => {
    app = await start();
    await app.waitFor('return document.querySelector("nav [data-page]") !== null');
  });
  after(() => app?.close());

  test('the window keeps at least 640 x 480 however small it is asked to be', async () => {
    await app.session.call('POST', '/window/rect', { width: 400, height: 300 });
    await app.waitFor('return innerWidth <= 640');
    assert.deepEqual(await app.execute('return [innerWidth, innerHeight]'), [640, 480]);
    await app.session.call('POST', '/window/rect', { width: 800, height: 600 });
    await app.waitFor('return innerWidth === 800 && innerHeight === 600');
  });

  test('the check finds text that runs out of its box, is cut or lies over other text', async () => {
    const cases = [
      ['runs out of a narrow box', [['width: 60px; white-space: nowrap;', null, LONG]], /^too wide .*Zwischengespeichert/],
      ['cut without an ellipsis', [[cut, LONG, LONG]], /^too wide .*Zwischengespeichert/],
      ['cut with an ellipsis but no title', [[cut + 'text-overflow: ellipsis;', null, LONG]], /^too wide/],
      ['cut at the bottom', [['height: 5px; overflow: hidden;', null, LONG]], /^cut at the bottom/],
      [
        'drawn over another text',
        [
          ['position: absolute; left: 0; top: 0;', null, 'Disks'],
          ['position: absolute; left: 10px; top: 2px;', null, 'Search'],
        ],
        /^drawn over each other: div "Disks" and div "Search"/,
      ],
    ];
    for (const [what, samples, expected] of cases) {
      await app.execute(ADD_SAMPLES, [samples]);
      const faults = await app.execute(LAYOUT_FAULTS).finally(() => app.execute(REMOVE_SAMPLES));
      assert.equal(faults.length, 1, `${what}: ${faults.join('; ')}`);
      assert.match(faults[0], expected, what);
    }
  });

  test('the check lets pass text that fits, and an ellipsis whose title holds the whole text', async () => {
    await app.execute(ADD_SAMPLES, [[
      ['width: 250px;', null, LONG],
      [cut + 'text-overflow: ellipsis;', LONG, LONG],
      ['width: 60px;', null, 'Auf dem Weg zur Arbeit'],
    ]]);
    const faults = await app.execute(LAYOUT_FAULTS).finally(() => app.execute(REMOVE_SAMPLES));
    assert.deepEqual(faults, []);
  });
});
