import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import prettier from 'eslint-config-prettier';

// Every folder of src/pages is a page; a page imports from the shell, i18n and the contract,
// never from another page.
const pages = readdirSync(new URL('./src/pages', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const pageBoundaries = pages.map((page) => ({
  files: [`src/pages/${page}/**/*.{ts,tsx}`],
  rules: {
    'no-restricted-imports': [
      'error',
      {
        patterns: [
          {
            regex: `^(\\.\\./)+(pages/)?(${pages.filter((p) => p !== page).join('|')})(/|$)`,
            message: 'A page does not import another page: move what both need to src/shell.',
          },
        ],
      },
    ],
  },
}));

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  ...pageBoundaries,
  {
    // The pages build on the shell, never the other way round: App.tsx hands the pages to the
    // shell, and the records both read are in src/contract.ts.
    files: ['src/shell/**/*.{ts,tsx}', 'src/contract.ts', 'src/i18n/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(\\.\\./)*(\\./)?pages/',
              message:
                'Only App.tsx imports the pages: move what both need to the shell or the contract.',
            },
          ],
        },
      ],
    },
  },
  {
    // The host message function is the bridge's alone; the unit tests' fake host stands in for
    // the native side that places it.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/shell/callCommand.ts', 'src/shell/testing/fakeHost.ts'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "Identifier[name='__quorvane_post'], Literal[value='__quorvane_post']",
          message: 'Only callCommand talks to the host: call callCommand (or use the fake host).',
        },
      ],
    },
  },
  {
    files: ['e2e/**/*.{ts,mjs,js}', 'bench/**/*.{ts,mjs,js}', '*.config.{ts,js}'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  prettier,
);
