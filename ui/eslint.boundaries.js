// Which page folder may import which. Every folder lists the folders below it
// that it builds on; importing any other page folder is an error, so no import
// cycle can form between folders. The pure folders hold domain logic only:
// no React, no bridge, no browser storage or network.

const PURE = ['common', 'i18n', 'document', 'model', 'domain'];
const BELOW_FEATURES = ['common', 'i18n', 'document', 'model', 'domain', 'tasks', 'platform', 'search', 'shell'];
const FEATURES = ['sessions', 'selfmap', 'dialogs', 'settings'];

/** Folder → the folders it may import from. */
const LAYERS = {
  common: [],
  i18n: ['common'],
  document: ['common', 'i18n'],
  model: ['common', 'i18n', 'document'],
  // The rules more than one feature applies (the Self Map's add-if-new, a
  // session's localised texts): what features share lives here, never in
  // one of them.
  domain: ['common', 'i18n', 'document', 'model'],
  tasks: ['common', 'document'],
  platform: ['common', 'document', 'model'],
  // Search keeps an index of the document in memory; it reads records, never changes them.
  search: ['common', 'document'],
  shell: ['common', 'i18n', 'document', 'model', 'tasks', 'platform', 'search'],
  // Features never import each other, nor the composition in `app`.
  ...Object.fromEntries(FEATURES.map((feature) => [feature, BELOW_FEATURES])),
  // The export writes the whole document out, every feature's part of it, so
  // it stands above the features it reads, as `app` does.
  export: [...BELOW_FEATURES, 'dialogs'],
  app: [...BELOW_FEATURES, ...FEATURES, 'export'],
  page: ['app', 'platform'],
};

const FOLDERS = Object.keys(LAYERS);

const BROWSER_GLOBALS = ['window', 'document', 'localStorage', 'sessionStorage', 'fetch', 'XMLHttpRequest'].map((name) => ({
  name,
  message: 'Pure domain logic does not touch the browser; reach it through the platform object.',
}));

function folderPatterns(folders, message) {
  return folders.map((folder) => ({ group: [`../${folder}`, `../${folder}/**`, `**/../${folder}/**`], message }));
}

export const boundaryRules = FOLDERS.map((folder) => {
  const forbidden = FOLDERS.filter((other) => other !== folder && !LAYERS[folder].includes(other));
  const patterns = folderPatterns(forbidden, `"${folder}" may import only from: ${LAYERS[folder].join(', ') || 'nothing'}.`);
  if (PURE.includes(folder)) {
    patterns.push({ group: ['react', 'react-dom', 'react/**', 'react-dom/**'], message: 'Pure domain logic does not import React.' });
  }
  return {
    files: [`${folder}/**/*.{ts,tsx}`],
    rules: {
      'no-restricted-imports': ['error', { patterns }],
      ...(PURE.includes(folder) && { 'no-restricted-globals': ['error', ...BROWSER_GLOBALS] }),
    },
  };
});

// Tests and test helpers stub browser globals, so they may name them.
export const boundaryTestRelief = {
  files: ['**/*.test.{ts,tsx}', '**/testBackends.ts', '**/testFixtures.ts', '**/testing/**'],
  rules: { 'no-restricted-globals': 'off' },
};
