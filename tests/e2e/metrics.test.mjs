// `quorvane --record --metrics 127.0.0.1:PORT` scraped by Debian's Prometheus on loopback, every
// second: a series queried back through Prometheus' HTTP API is the figure the recorder served
// for the same instant, and the exposition text passes `promtool check metrics`.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary } from '../../harness/app.mjs';
import { freePort, stop } from '../../harness/processes.mjs';
import { until } from './lib/page.mjs';

const PROMETHEUS = '/usr/bin/prometheus';
const PROMTOOL = '/usr/bin/promtool';

// The value of one sample line (`name value`) of an exposition text.
const sampleOf = (text, name) => {
  const line = text.split('\n').find((l) => l.startsWith(`${name} `));
  return line === undefined ? undefined : Number(line.slice(name.length + 1));
};

describe('the metrics endpoint scraped by Prometheus', { skip: !existsSync(PROMETHEUS) && `${PROMETHEUS} is not installed` }, () => {
  let scratch;
  let recorder;
  let prometheus;
  let metricsPort;
  let apiPort;
  let recorderLog = '';
  let prometheusLog = '';

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'quorvane-metrics-'));
    metricsPort = await freePort();
    apiPort = await freePort();
    const env = { ...process.env, XDG_STATE_HOME: join(scratch, 'state'), XDG_CONFIG_HOME: join(scratch, 'config') };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    recorder = spawn(appBinary, ['--record', '--metrics', `127.0.0.1:${metricsPort}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    recorder.stdout.on('data', (c) => (recorderLog += c));
    recorder.stderr.on('data', (c) => (recorderLog += c));
    writeFileSync(
      join(scratch, 'prometheus.yml'),
      [
        'global:',
        '  scrape_interval: 1s',
        '  evaluation_interval: 1s',
        'scrape_configs:',
        '  - job_name: quorvane',
        '    static_configs:',
        `      - targets: ['127.0.0.1:${metricsPort}']`,
        '',
      ].join('\n'),
    );
    prometheus = spawn(
      PROMETHEUS,
      [
        `--config.file=${join(scratch, 'prometheus.yml')}`,
        `--storage.tsdb.path=${join(scratch, 'tsdb')}`,
        `--web.listen-address=127.0.0.1:${apiPort}`,
      ],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    prometheus.stdout.on('data', (c) => (prometheusLog += c));
    prometheus.stderr.on('data', (c) => (prometheusLog += c));
  });

  after(async () => {
    await stop(prometheus, 5000);
    await stop(recorder, 5000);
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('a series read back from Prometheus is the figure the recorder served', async (t) => {
    // What the recorder serves, instant by instant: memory used by sample time.
    const served = new Map();
    let text = '';
    const scrape = async () => {
      const response = await fetch(`http://127.0.0.1:${metricsPort}/metrics`);
      if (response.status !== 200) return undefined;
      text = await response.text();
      served.set(sampleOf(text, 'quorvane_sample_timestamp_seconds'), sampleOf(text, 'quorvane_memory_used_bytes'));
      return text;
    };
    // (A refused connection is an endpoint not listening yet.)
    await until(() => `the recorder's first sample\n${recorderLog}`, () => scrape().catch(() => undefined), {
      timeoutMs: 30000,
    });
    assert.match(text, /^# TYPE quorvane_memory_used_bytes gauge$/m);

    // Both series of one instant query come from Prometheus' latest scrape: the same text.
    const latestPair = async () => {
      const q = '{__name__=~"quorvane_sample_timestamp_seconds|quorvane_memory_used_bytes"}';
      const response = await fetch(`http://127.0.0.1:${apiPort}/api/v1/query?query=${encodeURIComponent(q)}`);
      const answer = await response.json();
      if (answer.status !== 'success') return undefined;
      const value = (name) => answer.data.result.find((r) => r.metric.__name__ === name)?.value[1];
      const time = value('quorvane_sample_timestamp_seconds');
      const memory = value('quorvane_memory_used_bytes');
      return time === undefined || memory === undefined ? undefined : { time: Number(time), memory: Number(memory) };
    };
    // Keeps scraping alongside, so every instant Prometheus may have stored is known here.
    const samePair = async () => {
      await scrape();
      const pair = await latestPair();
      return pair && served.has(pair.time) ? { ...pair, recorder: served.get(pair.time) } : undefined;
    };
    const match = await until(
      () => `Prometheus to scrape the endpoint\n${prometheusLog.slice(-2000)}`,
      () => samePair().catch(() => undefined),
    );
    assert.equal(match.memory, match.recorder, JSON.stringify(match));
    // And it is this machine's figure: total less available, within what moves in seconds.
    const meminfo = readFileSync('/proc/meminfo', 'utf8');
    const kb = (key) => Number(meminfo.match(new RegExp(`^${key}:\\s+(\\d+)`, 'm'))[1]);
    const used = (kb('MemTotal') - kb('MemAvailable')) * 1000;
    assert.ok(Math.abs(match.memory - used) < 0.2 * kb('MemTotal') * 1000, `${match.memory} against ${used}`);

    if (!existsSync(PROMTOOL)) return t.skip(`${PROMTOOL} is not installed`);
    const check = spawnSync(PROMTOOL, ['check', 'metrics'], { input: text, encoding: 'utf8' });
    assert.equal(check.status, 0, `${check.stdout}${check.stderr}`);
    assert.equal(`${check.stdout}${check.stderr}`.trim(), '');
  });
});
