// The JavaScript lint rules: ESLint's recommended set, for the page scripts the program embeds,
// the test pages' scripts and the Node tools. Run by tools/lint.sh from the repository root.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  {
    // Scripts that run inside web pages, as classic scripts.
    files: ['scripts/**/*.js', 'tests/fixtures/**/*.js', 'tests/e2e/page_scripts/**/*.js',
            'tests/bridge/engine/cases.js',
            'tests/bridge/engine/probe.js', 'tests/bridge/engine/stand_in_host.js',
            'tests/bridge/engine/webview2_channel_cases.js',
            'tests/bridge/engine/webview2_stand_in.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  {
    // The test pages' helper (tests/fixtures/common/report.js) loads before their own scripts,
    // and before any script a scenario runs in them.
    files: ['tests/fixtures/**/*.js', 'tests/e2e/page_scripts/**/*.js'],
    languageOptions: { globals: { e2e: 'readonly' } },
  },
  {
    // Filled in per window before the script is embedded (navigation/titlebar_script.cpp).
    files: ['scripts/titlebar.js'],
    languageOptions: {
      globals: { __TITLEBAR_AREA_X__: 'readonly', __TITLEBAR_AREA_HEIGHT__: 'readonly' },
    },
  },
  {
    // Node programs: the benchmark's and the engine tests' drivers.
    files: ['bench/**/*.js', 'tests/bridge/engine/chromium_engine.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node } },
  },
];
