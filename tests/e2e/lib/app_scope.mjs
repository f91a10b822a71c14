// A control group named like a desktop app's scope, made by the test as root (there is no
// systemd to ask): in the name=systemd hierarchy of a hybrid machine, else in the unified one.
//
//   const scope = appScope('app-gnome-org.example.App-42.scope');
//   scope.add(child.pid);   // the process (and what it starts later) is in the app now
//   scope.remove();         // the groups made, once their processes have ended
import { existsSync, mkdirSync, readFileSync, rmdirSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';

const HYBRID = '/sys/fs/cgroup/systemd';
const UNIFIED = '/sys/fs/cgroup';

export function appScope(name, { uid = 0 } = {}) {
  const root = existsSync(join(HYBRID, 'cgroup.procs')) ? HYBRID : UNIFIED;
  const path = join(root, 'user.slice', `user-${uid}.slice`, `user@${uid}.service`, 'app.slice', name);
  // The first directory made (undefined when all existed): removed down to it, no further.
  const made = mkdirSync(path, { recursive: true });
  return {
    path,
    add(pid) {
      writeFileSync(join(path, 'cgroup.procs'), `${pid}\n`);
    },
    // Moves any process left back to the root first: a group with processes cannot be removed.
    remove() {
      if (!existsSync(path)) return;
      const left = readFileSync(join(path, 'cgroup.procs'), 'utf8').split('\n').filter(Boolean);
      for (const pid of left) {
        try {
          writeFileSync(join(root, 'cgroup.procs'), `${pid}\n`);
        } catch {
          // it ended meanwhile
        }
      }
      if (made === undefined) return rmdirSync(path);
      for (let dir = path; !relative(made, dir).startsWith('..'); dir = dirname(dir)) {
        rmdirSync(dir);
        if (dir === made) break;
      }
    },
  };
}
