'use strict';

// Debian's Chromium, headless, driven by playwright-core from the frontend's
// node_modules; no browser of the driver's own is ever downloaded or run.
const path = require('path');
const { createRequire } = require('module');
const { before, after } = require('node:test');

const requireFrontend = createRequire(path.resolve(__dirname, '..', '..', 'frontend', 'package.json'));

const ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync'
];

// Scroll bars stay on, as in the real window (the driver hides them in
// headless mode unless told not to). env: the browser's environment.
function launch({ env } = {}) {
  const { chromium } = requireFrontend('playwright-core');
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ARGS,
    ignoreDefaultArgs: ['--hide-scrollbars'],
    env: env || process.env
  });
}

// One browser for all the tests of a file: started before the first, closed
// after the last. Returns a function that gives it.
function sharedBrowser() {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(() => browser && browser.close());
  return () => browser;
}

module.exports = { launch, sharedBrowser };
