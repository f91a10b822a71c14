// The real window under Xvfb, driven by WebKitWebDriver: the window itself, the embedded page
// files, the command bridge, the lock to the embedded page, start-up and shutdown.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, relative, sep } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, childPids, isRunning, repoRoot, start } from '../../harness/app.mjs';
import { eventually, pause, screenshots } from './lib/page.mjs';

const comm = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

// The page directory the program under test embedded: QV_PAGE_DIR of its build.
const cache = join(dirname(appBinary), '../../CMakeCache.txt');
const pageDir = (existsSync(cache) && readFileSync(cache, 'utf8').match(/^QV_PAGE_DIR:PATH=(.*)$/m)?.[1]) ||
  join(repoRoot, 'ui/dist');
const pageFiles = (dir = pageDir) =>
  readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? pageFiles(join(dir, e.name)) : [join(dir, e.name)]);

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

  test('on X11 the window process loads no GL driver, and its web process starts with the environment given', async () => {
    await app.waitFor(`return document.querySelectorAll('nav li button').length === 4`);
    const pid = app.pid();
    // The GL drivers' libraries: the GLX and EGL vendors, a DRI driver, the LLVM they bring.
    const gl = /libGLX_mesa|libEGL_mesa|_dri\.so|libLLVM|libGLX_nvidia|libEGL_nvidia/;
    const maps = readFileSync(`/proc/${pid}/maps`, 'utf8');
    assert.deepEqual(maps.split('\n').filter((line) => gl.test(line)), []);
    const webProcess = childPids(pid).find((p) => comm(p) === 'WebKitWebProces');
    assert.ok(webProcess, 'the page runs in a web process of the program');
    const environ = readFileSync(`/proc/${webProcess}/environ`, 'utf8').split('\0');
    assert.deepEqual(environ.filter((entry) => /^(GDK_GL|__EGL_VENDOR_LIBRARY_FILENAMES)=/.test(entry)), []);
    assert.ok(environ.includes('JSC_useFTLJIT=0'));
  });

  test('serves every page file byte for byte with its content type, other paths as not found', async () => {
    // Every file of the page directory the program was built from, with its SHA-256 digest.
    const expected = pageFiles().map((file) => ({
      path: '/' + relative(pageDir, file).split(sep).join('/'),
      digest: createHash('sha256').update(readFileSync(file)).digest('hex'),
    }));
    assert.ok(expected.some((f) => f.path === '/index.html'));
    const missing = ['/nope.js', '/INDEX.HTML', '/assets/', '/index.html/', '/index.html%00'];
    const served = await app.executeAsync(`
      const [paths, done] = arguments;
      const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
      Promise.all(paths.map(async (path) => {
        const r = await fetch(path);
        const digest = hex(await crypto.subtle.digest('SHA-256', await r.arrayBuffer()));
        return { path, status: r.status, type: r.headers.get('content-type'), digest };
      })).then(done);`, [[...expected.map((f) => f.path), ...missing]]);
    const byType = {
      '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
      '.png': 'image/png', '.json': 'application/json', '.woff': 'font/woff', '.woff2': 'font/woff2', '.ttf': 'font/ttf',
    };
    for (const { path, digest } of expected) {
      const answer = served.find((s) => s.path === path);
      const ext = extname(path);
      assert.deepEqual(answer, { path, status: 200, type: byType[ext] ?? answer.type, digest }, path);
    }
    for (const path of missing) assert.equal(served.find((s) => s.path === path).status, 404, path);
  });

  test('answers commands from the page on their own identifiers', async () => {
    const odd = `it's a "\\" \n\r\u2028\u2029 ') </script> \u00e9\u{1f600}`;
    const replies = await app.executeAsync(POST_COMMANDS, [
      [{ cmd: 'get_configs' }, { cmd: 'get_cpu' }, { cmd: 'GET_CONFIGS' }, { cmd: 'get_configs', extra: 1 }, { cmd: odd }],
    ]);
    const [configs, unknown, wrongCase, withExtra, oddName] = replies;
    assert.equal(configs.ok, true, JSON.stringify(configs));
    assert.equal(configs.value.language, 'en');
    assert.equal(Object.keys(configs.value).length, 50);
    assert.deepEqual(unknown, { ok: false, value: 'command get_cpu not found' });
    assert.deepEqual(wrongCase, { ok: false, value: 'command GET_CONFIGS not found' });
    assert.deepEqual(withExtra, configs);
    // Every character of the reply's text must come through to the page.
    assert.deepEqual(oddName, { ok: false, value: `command ${odd} not found` });
  });

  test('a message that cannot be answered is dropped with a line on standard error', async () => {
    await app.execute(`
      window.webkit.messageHandlers.quorvane.postMessage('not json');
      window.webkit.messageHandlers.quorvane.postMessage(JSON.stringify({ cmd: 'get_configs' }));`);
    // A message posted as an object, not as text, is still read as JSON and answered.
    const reply = await app.executeAsync(`
      const done = arguments[0];
      window._8200 = () => done('answered');
      window.webkit.messageHandlers.quorvane.postMessage({ cmd: 'get_configs', callback: 8200, error: 8201 });`);
    assert.equal(reply, 'answered');
    const dropped = app.output().split('\n').filter((line) => line.startsWith('Dropped a command message'));
    assert.deepEqual(dropped, [
      'Dropped a command message: message is not JSON',
      'Dropped a command message: message lacks a numeric callback or error identifier',
    ]);
  });

  test('a reply whose page function is gone becomes a console warning', async () => {
    const warnings = await app.executeAsync(`
      const done = arguments[0];
      const warn = console.warn;
      // The one reply either warns or, wrongly, calls the function that is there: either ends
      // the wait, however long the reply takes.
      const finish = (seen) => { console.warn = warn; done([seen]); };
      console.warn = (...args) => finish(args.join(' '));
      // Only the success function exists; the command fails, so the reply finds nothing.
      window._8100 = () => finish('wrong function called');
      window.__quorvane_post({ cmd: 'no_such_command', callback: 8100, error: 8101 });`);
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
        // A genuine pause: what is checked is that nothing happens, so the navigation is given
        // time to happen before the address is read.
        await pause(500);
        assert.equal(await app.url(), 'quorvane://app/index.html', target);
      }
      await app.session.setTimeouts({ pageLoad: 2000 });
      await app.session.navigate(`${outside}/webdriver`).catch(() => {});
      assert.equal(await app.url(), 'quorvane://app/index.html');
      // A genuine pause, as above: a request that would come is given time to arrive.
      await pause(500);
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
      const [configs] = await app.executeAsync(POST_COMMANDS, [[{ cmd: 'get_configs' }]]);
      assert.deepEqual(configs, { ok: false, value: 'No such file or directory' });
    } finally {
      await app.close();
    }
  });
});

test('a crashed web process gets the page loaded again', async () => {
  const app = await start();
  try {
    // WebDriver ends its session when the page crashes, so the window is watched from X: the
    // mean brightness of its top 30 rows (the window sits at 0,0 on the bare Xvfb screen).
    const topStrip = () => Number(execFileSync('import', ['-display', app.display, '-window', 'root',
      '-crop', '800x30+0+0', '-format', '%[fx:mean]', 'info:']).toString());
    await app.waitFor(`return document.querySelectorAll('nav li button').length === 4 && document.fonts.status === 'loaded'`);
    // The strip as drawn once the page has settled: the same in two looks 300 ms apart (the
    // first draw may come late on a busy machine, and the font may arrive after it).
    let drawn;
    const steady = () => {
      const before = drawn;
      drawn = topStrip();
      return before !== undefined && Math.abs(drawn - before) < 0.001;
    };
    await eventually(steady, Boolean, { timeoutMs: 20000, intervalMs: 300 });
    const pid = app.pid();
    const webProcess = childPids(pid).find((p) => comm(p) === 'WebKitWebProces');
    assert.ok(webProcess, 'the page runs in a web process of the program');
    process.kill(webProcess, 'SIGKILL');
    const redrawn = () => {
      const fresh = childPids(pid).some((p) => p !== webProcess && comm(p) === 'WebKitWebProces');
      return fresh && Math.abs(topStrip() - drawn) < 0.01;
    };
    assert.ok(await eventually(redrawn, Boolean, { timeoutMs: 20000 }), 'the page is drawn again by a new web process');
    assert.ok(isRunning(pid));
    assert.match(app.output(), /the page's web process crashed; loading the page again/);
  } finally {
    await app.close();
  }
});

test('closing the window ends the program, even with commands still running', async () => {
  const app = await start();
  try {
    const pid = app.pid();
    assert.ok(pid && isRunning(pid));
    // Two worker commands that wait a second before they answer are left running. The page
    // may close its own window (not opened by a script, one history entry); the view's close
    // request closes the window, which ends the event loop and the program.
    await app.execute(`
      window.__quorvane_post({ cmd: 'get_network', callback: 1, error: 2 });
      window.__quorvane_post({ cmd: 'get_disks', callback: 3, error: 4 });
      window.close();`).catch(() => {});
    const running = () => isRunning(pid);
    assert.equal(await eventually(running, (r) => !r, { timeoutMs: 20000, intervalMs: 100 }), false);
  } finally {
    await app.close();
  }
});

test('without a display the program exits non-zero with a clear message', () => {
  // The settings directory is not the point here: keep the real one out of it.
  const env = { ...process.env, XDG_CONFIG_HOME: '/nonexistent/quorvane-e2e' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(appBinary, [], { env, encoding: 'utf8', timeout: 20000 });
  assert.notEqual(run.status, 0);
  assert.match(run.stderr, /failed to initialise GTK: no display/);
});
