'use strict';

// Drives the real host document, runtime and page the way the native shell
// does (see platform/shell/page/BRIDGE.md); only the transport to the native
// side is a stand-in that records every posted message.
const fs = require('fs');
const path = require('path');
const assert = require('node:assert/strict');
const { beforeEach, afterEach } = require('node:test');
const { pathToFileURL } = require('url');
const { dist, shellPage } = require('./paths');
const { launch, sharedBrowser } = require('../../support/chromium');

function read(file) {
  return fs.readFileSync(file, 'utf8');
}

const hostUrl = pathToFileURL(path.join(shellPage, 'host.html')).href;
const runtimeText = read(path.join(shellPage, 'runtime.js'));

function pageAssets() {
  return { css: read(path.join(dist, 'app.css')), js: read(path.join(dist, 'app.js')) };
}

// JSON text is a valid JavaScript string literal once U+2028/U+2029 are escaped.
function literal(text) {
  return JSON.stringify(text).replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

class Host {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.pageErrors = [];
    page.on('pageerror', (e) => this.pageErrors.push(e));
  }

  static async open(browser) {
    const context = await browser.newContext({ viewport: { width: 512, height: 512 } });
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.__posted = [];
      window.webkit = {
        messageHandlers: { shell: { postMessage: (text) => window.__posted.push(text) } }
      };
    });
    const host = new Host(page, await context.newCDPSession(page));
    await page.goto(hostUrl);
    return host;
  }

  async close() {
    await this.page.context().close();
  }

  // A script evaluation as the shell posts it; a thrown error fails the call.
  async evaluate(script) {
    const r = await this.cdp.send('Runtime.evaluate', { expression: script, returnByValue: true });
    if (r.exceptionDetails) {
      const e = r.exceptionDetails;
      throw new Error('script failed: ' + ((e.exception && e.exception.description) || e.text));
    }
    return r.result.value;
  }

  loadRuntime() {
    return this.evaluate(runtimeText);
  }

  call(entry, ...args) {
    return this.evaluate('shell.' + entry + '(' + args.map(literal).join(',') + ');void 0');
  }

  deliver(name, jsonArgsText) {
    return this.evaluate('shell._deliver(' + literal(name) + ',' + literal(jsonArgsText) + ');void 0');
  }

  // Messages posted to the native side so far, decoded.
  posted() {
    return this.page.evaluate(() => window.__posted.map((t) => JSON.parse(t)));
  }

  // The shell's start-up of the page: runtime, bindings, style, script, ready.
  // beforeScript runs where the page has not subscribed yet.
  async startPage({ css, js }, beforeScript) {
    await this.loadRuntime();
    await this.evaluate('shell._bind(["sys.Stats.GetCPUUsage"]);void 0');
    await this.call('_addStyle', css);
    if (beforeScript) {
      await beforeScript(this);
    }
    await this.call('_runScript', js);
    await this.evaluate('shell._ready();void 0');
  }
}

// One browser for the file and a fresh host document for each test, handed
// to use(host) before the test runs; with noPageErrors, a script error on the
// page fails the test.
function hostForEachTest(use, { loadRuntime = false, noPageErrors = false } = {}) {
  const browser = sharedBrowser();
  let host;
  beforeEach(async () => {
    host = await Host.open(browser());
    if (loadRuntime) {
      await host.loadRuntime();
    }
    use(host);
  });
  afterEach(async () => {
    try {
      if (noPageErrors) {
        assert.deepEqual(host.pageErrors, [], 'no script errors on the page');
      }
    } finally {
      await host.close();
    }
  });
}

module.exports = { launch, Host, hostForEachTest, pageAssets, literal, runtimeText };
