import { defineConfig } from 'vitest/config';

// Benchmarks of the built page in Chromium ("npm run bench"): they print figures and never fail
// on a figure.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/**/*.bench.ts'],
    testTimeout: 300000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
