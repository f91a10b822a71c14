import { defineConfig } from 'vitest/config';

// The browser tests: Node drives Chromium against the built page (run "npm run build" first).
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.spec.ts'],
    // A test waits on several polled expectations in turn; on a machine busy with builds each
    // step of a page takes seconds, so a test gets room for a few of them.
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
    // The machine may be busy building: give polled expectations time rather than fail.
    expect: { poll: { timeout: 10000 } },
  },
});
