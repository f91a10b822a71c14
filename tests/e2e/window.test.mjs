// The real window under Xvfb, driven by WebKitWebDriver: the window itself, the embedded page
// files, the command bridge, the lock to the embedded page, start-up and shutdown.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, isRunning, repoRoot, start } from './lib/app.mjs';

const screenshots = process.env.QV_SCREENSHOT_DIR ?? join(repoRoot, 'build/e2e-screenshots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Posts commands through the host message function, each with its own pair of reply functions
// registered under fresh identifiers, and gives every reply as {ok, value} in message order.
const POST_COMMANDS = `
  const [messages, done] = arguments;
  const replies = messages.map((message, i) => new Promise((resolve) => {
    const ok = 7000 + 2 * i, err = ok + 1;
    window['_' + ok] = (value) => resolve({ ok: true, value });
    window['_' + err] = (value) => resolve({ ok: false, value });
    window.__quorvane_post({ ...message, callback: ok, error: err });
  }));
  Promise.all(replies).then(done);`;

describe('the window', () => {
  let app;
  before(async () => {
    app = await start();
    await app.session.setTimeouts({ script: 10000 });
  });
  after(() => app?.close());

  test('is titled "quorvane", 800 x 600, and shows the embedded page', async () => {
    // xwininfo lists each top-level window as: id "title": ("res_name" "res_class") WxH+X+Y
    const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', app.display]).toString();
    assert.match(tree, /"quorvane": \("quorvane" "Quorvane"\)\s+800x600\+/);
    assert.equal(await app.url(), 'quorvane://app/index.html');
    assert.ok(await app.execute('return document.getElementById("root") !== null'));
    mkdirSync(screenshots, { recursive: true });
    const png = await app.screenshot(join(screenshots, 'window.png'));
    // PNG header: width and height are the big-endian words at bytes 16 and 20.
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [800, 600]);
  });

  test('serves every page file with its content type and an unknown path as not found', async () => {
    const served = await app.executeAsync(`
      const done = arguments[0];
      // The page's scripts, style sheets, icons and fonts, then paths that are not there.
      const urls = [...document.querySelectorAll('script[src], link[href]')].map((e) => e.src || e.href);
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) {
          if (rule instanceof CSSFontFaceRule) {
            for (const m of rule.style.getPropertyValue('src').matchAll(/url\\("?([^")]+)"?\\)/g)) {
              urls.push(new URL(m[1], sheet.href ?? location.href).href);
            }
          }
        }
      }
      const own = urls.map((u) => new URL(u)).filter((u) => u.protocol === 'quorvane:').map((u) => u.pathname);
      const files = ['/index.html', ...new Set(own), '/nope.js', '/INDEX.HTML', '/assets/', '/index.html/'];
      Promise.all(files.map(async (f) => {
        const r = await fetch(f);
        return [f, r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength];
      })).then(done);`);
    const byType = {
      '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
      '.png': 'image/png', '.json': 'application/json', '.woff': 'font/woff', '.woff2': 'font/woff2', '.ttf': 'font/ttf',
    };
    const unknown = new Set(['/nope.js', '/INDEX.HTML', '/assets/', '/index.html/']);
    assert.ok(served.some(([f]) => f.endsWith('.js')), 'the page has a script');
    assert.ok(served.some(([f]) => f.endsWith('.css')), 'the page has a style sheet');
    for (const [file, status, type, size] of served) {
      if (unknown.has(file)) {
        assert.equal(status, 404, file);
        continue;
      }
      assert.equal(status, 200, file);
      assert.ok(size > 0, file);
      const ext = file.slice(file.lastIndexOf('.'));
      assert.equal(type, byType[ext] ?? type, file);
    }
  });

  test('answers commands from the page on their own identifiers', async () => {
    const replies = await app.executeAsync(POST_COMMANDS, [
      [{ cmd: 'get_configs' }, { cmd: 'get_cpu' }, { cmd: 'GET_CONFIGS' }, { cmd: 'get_configs', extra: 1 }],
    ]);
    const [configs, unknown, wrongCase, withExtra] = replies;
    assert.equal(configs.ok, true, JSON.stringify(configs));
    assert.equal(configs.value.language, 'en');
    assert.equal(Object.keys(configs.value).length, 50);
    assert.deepEqual(unknown, { ok: false, value: 'command get_cpu not found' });
    assert.deepEqual(wrongCase, { ok: false, value: 'command GET_CONFIGS not found' });
    assert.deepEqual(withExtra, configs);
  });

  test('a reply whose page function is gone becomes a console warning', async () => {
    const warnings = await app.executeAsync(`
      const done = arguments[0];
      const seen = [];
      const warn = console.warn;
      console.warn = (...args) => seen.push(args.join(' '));
      // Only the success function exists; the command fails, so the reply finds nothing.
      window._8100 = () => seen.push('wrong function called');
      window.__quorvane_post({ cmd: 'no_such_command', callback: 8100, error: 8101 });
      setTimeout(() => { console.warn = warn; done(seen); }, 1000);`);
    assert.deepEqual(warnings, ['Callback _8101 not found: the page was reloaded']);
  });

  test('stays on the embedded page and makes no outside request', async () => {
    const hits = [];
    const server = createServer((req, res) => {
      hits.push(req.url);
      res.end('<html><title>outside</title></html>');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const outside = `http://127.0.0.1:${server.address().port}`;
    try {
      const opened = await app.executeAsync(`
        const [outside, done] = arguments;
        const img = new Image();
        img.src = outside + '/image.png';
        document.body.appendChild(img);
        fetch(outside + '/fetch').catch(() => {});
        const frame = document.createElement('iframe');
        frame.src = outside + '/frame';
        document.body.appendChild(frame);
        done(String(window.open(outside + '/window')));`, [outside]);
      assert.equal(opened, 'null');
      for (const target of [`${outside}/navigate`, 'file:///etc/hostname', 'data:text/html,outside']) {
        await app.execute('location.href = arguments[0]', [target]);
        await sleep(500);
        assert.equal(await app.url(), 'quorvane://app/index.html', target);
      }
      await app.session.setTimeouts({ pageLoad: 2000 });
      await app.session.navigate(`${outside}/webdriver`).catch(() => {});
      assert.equal(await app.url(), 'quorvane://app/index.html');
      await sleep(500);
      assert.deepEqual(hits, []);
    } finally {
      server.close();
    }
  });
});

describe('settings at start-up', () => {
  test('a fresh configuration directory gets the default settings file', async () => {
    const app = await start();
    try {
      // By the time the page has loaded the file is there, holding exactly the default text.
      const text = readFileSync(join(app.configHome, 'quorvane', 'quorvane.conf'), 'utf8');
      assert.equal(Buffer.byteLength(text), 1734);
      assert.match(text, /^processes_update_time=/m);
      assert.match(text, /^language=en$/m);
    } finally {
      await app.close();
    }
  });

  test('a configuration directory that cannot be used does not stop the window', async () => {
    const app = await start({ env: { XDG_CONFIG_HOME: '/nonexistent/quorvane-e2e' } });
    try {
      assert.equal(await app.url(), 'quorvane://app/index.html');
      await app.session.setTimeouts({ script: 10000 });
      const [configs] = await app.executeAsync(POST_COMMANDS, [[{ cmd: 'get_configs' }]]);
      assert.deepEqual(configs, { ok: false, value: 'No such file or directory' });
    } finally {
      await app.close();
    }
  });
});

test('closing the window ends the program', async () => {
  const app = await start();
  try {
    const pid = app.pid();
    assert.ok(pid && isRunning(pid));
    // The page may close its own window (it was not opened by a script and has one history
    // entry); the view's close request closes the window, which ends the event loop.
    await app.execute('window.close()').catch(() => {});
    for (let i = 0; i < 50 && isRunning(pid); i++) await sleep(100);
    assert.equal(isRunning(pid), false);
  } finally {
    await app.close();
  }
});

test('without a display the program exits non-zero with a clear message', () => {
  const env = { ...process.env, XDG_CONFIG_HOME: '/nonexistent/quorvane-e2e' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(appBinary, [], { env, encoding: 'utf8', timeout: 20000 });
  assert.notEqual(run.status, 0);
  assert.match(run.stderr, /failed to initialise GTK: no display/);
  assert.ok(!existsSync('/nonexistent/quorvane-e2e'));
});
