import { defineConfig } from 'vitest/config';

// The browser tests: Node drives Chromium against the built page (run "npm run build" first).
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.spec.ts'],
    // A whole test may wait on several polled expectations in a row.
    testTimeout: 120000,
    hookTimeout: 60000,
    fileParallelism: false,
    // The machine may be busy building: give polled expectations time rather than fail.
    expect: { poll: { timeout: 10000 } },
  },
});
