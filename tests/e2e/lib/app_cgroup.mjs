// A real control group named like a desktop app's scope, for the tests that need processes the
// program sees as one app. It needs root. The group is made in the hierarchy systemd would use:
// the `name=systemd` one where it is mounted (a hybrid machine such as this one, with no systemd
// running), else the unified cgroup2 one; with neither, a `name=systemd` hierarchy is mounted
// under a temporary folder for the test's time.
//
//   const scope = await makeAppScope({ appId: 'org.example.Test' });
//   const pids = await scope.spawnSleepers(2);     // two processes, moved into the group
//   ... quorvane-call get_process_groups names org.example.Test with `pids` ...
//   await scope.cleanup();                         // ends them, removes the group (and a mount)
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The mount point of the `name=systemd` cgroup hierarchy and, failing that, of cgroup2, from
// /proc/self/mountinfo (fields: ... mount point (5th) ... " - " type source super options).
export function findSystemdHierarchy(mountinfo = readFileSync('/proc/self/mountinfo', 'utf8')) {
  let unified = null;
  for (const line of mountinfo.split('\n')) {
    const [before, after] = line.split(' - ');
    if (!after) continue;
    const mountPoint = before.split(' ')[4].replace(/\\040/g, ' ');
    const [type, , options = ''] = after.split(' ');
    if (type === 'cgroup' && options.split(',').includes('name=systemd')) return { mountPoint, kind: 'named' };
    if (type === 'cgroup2' && unified === null) unified = { mountPoint, kind: 'unified' };
  }
  return unified;
}

// systemd's escaping of a unit name's part: a dash of the id is written \x2d.
const escapeUnitPart = (text) => text.replace(/-/g, '\\x2d');

let counter = 0;

// Makes the group
//   <hierarchy>/user.slice/user-<uid>.slice/user@<uid>.service/app.slice/
//     app-<launcher>-<escaped appId>-<random>.scope
// and answers { unit, dir, pids, add(pid), spawnSleepers(n, command?), cleanup() }.
export async function makeAppScope({ appId = 'org.quorvane.GroupsTest', launcher = 'gnome', uid = 1000 } = {}) {
  if (process.getuid?.() !== 0) throw new Error('making a control group needs root');
  let hierarchy = findSystemdHierarchy();
  let mounted = null;
  if (hierarchy === null) {
    mounted = mkdtempSync(join(tmpdir(), 'quorvane-cgroup-'));
    const mount = spawnSync('mount', ['-t', 'cgroup', '-o', 'none,name=systemd', 'cgroup', mounted], { encoding: 'utf8' });
    if (mount.status !== 0) throw new Error(`mounting a name=systemd hierarchy failed: ${mount.stderr}`);
    hierarchy = { mountPoint: mounted, kind: 'named' };
  }
  const random = `${process.pid}${++counter}${Date.now() % 100000}`;
  const unit = `app-${launcher}-${escapeUnitPart(appId)}-${random}.scope`;
  const parents = ['user.slice', `user-${uid}.slice`, `user@${uid}.service`, 'app.slice'];
  const dir = join(hierarchy.mountPoint, ...parents, unit);
  // Another test may remove an empty parent meanwhile: try again.
  for (let attempt = 0; ; attempt++) {
    try {
      mkdirSync(dir, { recursive: true });
      break;
    } catch (error) {
      if (error.code !== 'ENOENT' || attempt >= 5) throw error;
    }
  }
  const children = [];
  const pids = [];
  const scope = {
    unit,
    dir,
    pids,
    // Moves the process `pid` into the group.
    add(pid) {
      writeFileSync(join(dir, 'cgroup.procs'), `${pid}\n`);
      pids.push(pid);
    },
    // Starts `n` sleeping processes (`command`, default `sleep infinity`: SIGTERM ends it) and
    // moves each into the group; resolves with their pids once they are there.
    async spawnSleepers(n, command = ['sleep', 'infinity']) {
      const started = [];
      for (let i = 0; i < n; i++) {
        const child = spawn(command[0], command.slice(1), { stdio: 'ignore' });
        await new Promise((resolve, reject) => {
          child.once('spawn', resolve);
          child.once('error', reject);
        });
        children.push(child);
        scope.add(child.pid);
        started.push(child.pid);
      }
      return started;
    },
    // The processes the group holds now.
    members() {
      return readFileSync(join(dir, 'cgroup.procs'), 'utf8').split('\n').filter(Boolean).map(Number);
    },
    // Ends the processes it started, moves whatever is left to the hierarchy's root, removes the
    // group and the parents it left empty, and unmounts a hierarchy it mounted.
    async cleanup() {
      await Promise.all(
        children.map(
          (child) =>
            new Promise((resolve) => {
              if (child.exitCode !== null || child.signalCode !== null) return resolve();
              child.once('exit', resolve);
              child.kill('SIGKILL');
            }),
        ),
      );
      if (existsSync(dir)) {
        for (const pid of scope.members()) {
          try {
            writeFileSync(join(hierarchy.mountPoint, 'cgroup.procs'), `${pid}\n`);
          } catch {
            // gone meanwhile
          }
        }
        rmdirSync(dir);
      }
      for (let depth = parents.length; depth > 0; depth--) {
        try {
          rmdirSync(join(hierarchy.mountPoint, ...parents.slice(0, depth)));
        } catch {
          break; // still used by another group, or already gone
        }
      }
      if (mounted !== null) {
        spawnSync('umount', [mounted]);
        rmdirSync(mounted);
      }
    },
  };
  return scope;
}
