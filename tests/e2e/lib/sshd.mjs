// A private OpenSSH server on 127.0.0.1 for the end-to-end tests of `quorvane --ssh`: its own host
// key, a user key made for the test, its own sshd_config, and a client configuration of its own
// (known_hosts, key) behind a wrapper that QUORVANE_SSH points at, so the user's ~/.ssh and the
// system's ssh configuration are never read or changed.
//
//   const sshd = await SshServer.create({ path: '/dir/with/quorvane-call' });
//   await sshd.start();
//   ... start({ args: ['--ssh', sshd.target], env: { QUORVANE_SSH: sshd.client } })
//   await sshd.stop();      // the listener and every connection it serves
//   await sshd.start();     // again, on the same port with the same host key
//   sshd.remove();
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { descendants } from '../../../harness/app.mjs';
import { freePort } from '../../../harness/processes.mjs';

export const SSHD = '/usr/sbin/sshd';


export class SshServer {
  // `path`: the PATH of the sessions it starts (where the remote side finds quorvane-call);
  // `env`: other variables those sessions get.
  static async create({ path, env = {} }) {
    const server = new SshServer();
    server.dir = mkdtempSync(join(tmpdir(), 'quorvane-sshd-'));
    chmodSync(server.dir, 0o700);
    server.port = await freePort();
    server.user = userInfo().username;
    const d = server.dir;
    for (const key of ['host_key', 'user_key']) {
      execFileSync('ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-C', 'quorvane-test', '-f', join(d, key)]);
    }
    writeFileSync(join(d, 'authorized_keys'), readFileSync(join(d, 'user_key.pub')));
    // Run as root it wants its privilege-separation directory; StrictModes would refuse keys
    // under the world-writable temporary directory.
    if (process.getuid() === 0) mkdirSync('/run/sshd', { recursive: true, mode: 0o755 });
    writeFileSync(
      join(d, 'sshd_config'),
      [
        `Port ${server.port}`,
        'ListenAddress 127.0.0.1',
        `HostKey ${join(d, 'host_key')}`,
        'PidFile none',
        `AuthorizedKeysFile ${join(d, 'authorized_keys')}`,
        'StrictModes no',
        'UsePAM no',
        'PubkeyAuthentication yes',
        'PasswordAuthentication no',
        'KbdInteractiveAuthentication no',
        'PermitRootLogin prohibit-password',
        `AllowUsers ${server.user}`,
        `SetEnv ${[`PATH=${path}`, ...Object.entries(env).map(([k, v]) => `${k}=${v}`)].join(' ')}`,
        '',
      ].join('\n'),
    );
    const hostKey = readFileSync(join(d, 'host_key.pub'), 'utf8').trim();
    writeFileSync(join(d, 'known_hosts'), `[127.0.0.1]:${server.port} ${hostKey}\n`);
    // BatchMode: the test has no agent and no one to type a passphrase.
    writeFileSync(
      join(d, 'ssh_config'),
      [
        'Host *',
        `  IdentityFile ${join(d, 'user_key')}`,
        '  IdentitiesOnly yes',
        `  UserKnownHostsFile ${join(d, 'known_hosts')}`,
        '  GlobalKnownHostsFile /dev/null',
        '  StrictHostKeyChecking yes',
        '  BatchMode yes',
        '',
      ].join('\n'),
    );
    server.client = join(d, 'ssh');
    writeFileSync(server.client, `#!/bin/sh\nexec ssh -F ${join(d, 'ssh_config')} "$@"\n`, { mode: 0o755 });
    server.target = `${server.user}@127.0.0.1:${server.port}`;
    return server;
  }

  // Starts the server and resolves once it listens (within 15 s).
  start() {
    return new Promise((resolveStart, reject) => {
      const child = spawn(SSHD, ['-D', '-e', '-f', join(this.dir, 'sshd_config')], {
        stdio: ['ignore', 'ignore', 'pipe'],
      });
      this.process = child;
      this.log = '';
      const timer = setTimeout(() => reject(new Error(`sshd did not start:\n${this.log}`)), 15000);
      child.stderr.on('data', (chunk) => {
        this.log += chunk;
        if (this.log.includes('Server listening on')) {
          clearTimeout(timer);
          resolveStart();
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`sshd exited with ${code}:\n${this.log}`));
      });
    });
  }

  // Ends the listener and every connection it serves, as a server that goes down does.
  async stop() {
    const child = this.process;
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    const sessions = descendants(child.pid);
    const ended = new Promise((r) => child.once('exit', r));
    child.kill('SIGTERM');
    await ended;
    for (const pid of sessions) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // ended with its parent
      }
    }
  }

  remove() {
    rmSync(this.dir, { recursive: true, force: true });
  }
}
