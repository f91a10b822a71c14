// get_process_groups on this machine: processes in a real control group named like a desktop
// app's scope are answered as that app (made as root; see lib/app_cgroup.mjs).
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { appBinary } from '../../harness/app.mjs';
import { makeAppScope } from './lib/app_cgroup.mjs';

const callTool = join(dirname(appBinary), '../../quorvane-call');
const run = promisify(execFile);

async function processGroups() {
  const { stdout } = await run(callTool, ['get_process_groups'], { env: { ...process.env, QUORVANE_SYSROOT: '' } });
  return JSON.parse(stdout);
}

test('two processes in an app scope are one app, and leave it when the group is gone', { skip: process.getuid?.() !== 0 && 'needs root' }, async () => {
  const appId = 'org.quorvane.Groups-Test';
  const scope = await makeAppScope({ appId });
  let pids;
  try {
    pids = await scope.spawnSleepers(2);
    assert.deepEqual(scope.members().sort(), [...pids].sort());
    const groups = await processGroups();
    const apps = groups.apps.filter((app) => app.id === appId);
    // The id's dash was escaped in the unit's name and is read back; no desktop file names it.
    assert.deepEqual(apps, [{ id: appId, name: appId, icon: null, kind: 'desktop', pids: [...pids].sort((a, b) => a - b) }]);
    // Each pid once in the whole answer, this test's own process among the rest.
    const all = [...groups.apps.flatMap((a) => a.pids), ...groups.services.flatMap((s) => s.pids), ...groups.other];
    assert.equal(new Set(all).size, all.length);
    assert.ok(all.includes(process.pid));
  } finally {
    await scope.cleanup();
  }
  const after = await processGroups();
  assert.deepEqual(
    after.apps.filter((app) => app.id === appId),
    [],
  );
});
