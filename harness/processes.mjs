// Small helpers for the processes started beside the program: a free port and a clean stop for
// the launcher's WebDriver and Xvfb, and a private session bus for the tests that need one.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

// A TCP port on 127.0.0.1 that nothing listens on right now.
export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// Ends `child` with SIGTERM, and SIGKILL when it is still there after `graceMs`; resolves once it
// has exited (at once when it already had).
export function stop(child, graceMs = 3000) {
  return new Promise((resolveStop) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolveStop();
    child.once('exit', () => resolveStop());
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), graceMs).unref();
  });
}

// A private session bus: dbus-daemon prints its address once it listens. `detached` puts it in a
// process group of its own, with the accessibility bus it starts, so the test can end them both.
export function startSessionBus({ detached = false } = {}) {
  return new Promise((resolveBus, reject) => {
    const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'ignore'],
      detached,
    });
    let text = '';
    bus.once('error', reject);
    bus.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
    bus.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolveBus({ address: text.trim(), process: bus });
    });
  });
}
