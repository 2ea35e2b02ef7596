'use strict';

// Where the tests find the real parts: the built page, the shell's page side,
// and the frontend's node_modules (playwright-core, acorn).
const path = require('path');
const { createRequire } = require('module');

const root = path.resolve(__dirname, '..', '..', '..');
const frontend = path.join(root, 'frontend');

module.exports = {
  root,
  frontend,
  dist: path.join(frontend, 'dist'),
  shellPage: path.join(root, 'platform', 'shell', 'page'),
  requireFrontend: createRequire(path.join(frontend, 'package.json'))
};
