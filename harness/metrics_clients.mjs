// Clients of the metrics endpoint (`quorvane --record --metrics`), for the tests and the benches:
// a scrape on a connection of its own, and clients that hold on to the endpoint.
//
//   const { status, body, ms } = await scrape(port);
//   const idle = await idleConnections(port, 250);    // sockets that send nothing
//   const slow = slowWriter(port);                     // slow.closings(), slow.stop()
import { request } from 'node:http';
import { connect } from 'node:net';

// GET /metrics on a new connection: its status, body and time in milliseconds. Rejects when the
// connection fails or nothing has come after `timeoutMs`.
export const scrape = (port, { timeoutMs = 30000 } = {}) =>
  new Promise((resolve, reject) => {
    const begin = performance.now();
    const req = request({ host: '127.0.0.1', port, path: '/metrics', agent: false, timeout: timeoutMs }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (c) => (body += c));
      res.on('end', () => resolve({ status: res.statusCode, body, ms: performance.now() - begin }));
    });
    req.on('timeout', () => req.destroy(new Error(`no answer within ${timeoutMs} ms`)));
    req.on('error', reject);
    req.end();
  });

// The instant an exposition text was sampled at, in seconds since 1970.
export const sampleTime = (text) => Number(text.match(/^quorvane_sample_timestamp_seconds (\S+)$/m)?.[1]);

// `count` connected sockets that send nothing; the endpoint may close them.
export const idleConnections = (port, count) =>
  Promise.all(
    Array.from({ length: count }, () => new Promise((resolve, reject) => {
      const socket = connect(port, '127.0.0.1', () => resolve(socket));
      socket.once('error', reject);
      socket.on('error', () => {});
    })),
  );

// A client that sends a request a byte every 100 ms and connects again 100 ms after the endpoint
// closes it (or refuses it); `closings()` counts those closings.
export function slowWriter(port) {
  const text = `GET /metrics HTTP/1.1\r\nHost: x\r\nX-Slow: ${'a'.repeat(1000)}`;
  let socket;
  let stopped = false;
  let closings = 0;
  const open = () => {
    let i = 0;
    socket = connect(port, '127.0.0.1');
    socket.on('error', () => {});
    const timer = setInterval(() => socket.write(text[i++ % text.length]), 100);
    socket.on('close', () => {
      clearInterval(timer);
      if (stopped) return;
      closings += 1;
      setTimeout(() => stopped || open(), 100);
    });
  };
  open();
  return {
    closings: () => closings,
    stop: () => {
      stopped = true;
      socket.destroy();
    },
  };
}
