'use strict';

// The built page in headless Chromium, started in the real host document by
// the real runtime the way the shell starts it, fed with "cpu_usage" events.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch, Host, hostForEachTest, pageAssets } = require('./support/shell');
const { frontend } = require('./support/paths');

const assets = pageAssets();

let host;
hostForEachTest((h) => (host = h), { noPageErrors: true });

// Records the series updates that reach the chart: the chart element's
// chart object is reached through the framework's handle on its element.
function recordUpdates() {
  return host.page.evaluate(() => {
    const chart = document.querySelector('#app .apexcharts-canvas').parentNode.__vue__.chart;
    const update = chart.updateSeries;
    window.updates = [];
    chart.updateSeries = function (series) {
      window.updates.push(JSON.parse(JSON.stringify(series)));
      return update.apply(this, arguments);
    };
  });
}

// What the gauge shows: its two labels and the share of the ring its arc
// covers (arc length over track length, as drawn at this moment).
function gauge() {
  return host.page.evaluate(() => {
    const svg = document.querySelector('#app svg.apexcharts-svg');
    const arc = svg.querySelector('.apexcharts-radial-series path');
    const track = svg.querySelector('.apexcharts-radialbar-track path');
    return {
      label: svg.querySelector('.apexcharts-datalabel-label').textContent,
      value: svg.querySelector('.apexcharts-datalabel-value').textContent,
      filled: arc.getTotalLength() / track.getTotalLength(),
      updates: window.updates
    };
  });
}

// The gauge as a test expects it: the arc within 1 % of the ring.
function assertShows(shown, percent, updates, message) {
  const { filled, ...rest } = shown;
  assert.ok(Math.abs(filled - percent / 100) < 0.01, `${message}: arc covers ${filled} of the ring`);
  assert.deepEqual(rest, { label: 'CPU Usage', value: percent + '%', updates }, message);
}

// Waits until the gauge shows the percentage and its arc has got there.
async function shows(percent) {
  await host.page.waitForFunction(
    (p) => {
      const svg = document.querySelector('#app svg.apexcharts-svg');
      const arc = svg && svg.querySelector('.apexcharts-radial-series path');
      const track = svg && svg.querySelector('.apexcharts-radialbar-track path');
      return (
        arc &&
        svg.querySelector('.apexcharts-datalabel-value').textContent === p + '%' &&
        Math.abs(arc.getTotalLength() / track.getTotalLength() - p / 100) < 0.01
      );
    },
    percent,
    { timeout: 30000 }
  );
  return gauge();
}

// Long enough for the framework's update and the chart's redraw to have run.
const settle = () => host.page.waitForTimeout(400);

test('start-up: one #app, the sheet in force, an empty arc with "CPU Usage" and 0%', async () => {
  await host.startPage(assets);
  assert.deepEqual(await host.posted(), [{ kind: 'loaded' }, { kind: 'ack' }]);
  const view = await host.page.evaluate(() => {
    const apps = document.querySelectorAll('#app');
    const app = apps[0];
    const html = getComputedStyle(document.documentElement);
    const box = app.getBoundingClientRect();
    return {
      apps: apps.length,
      rootRendered: app.firstElementChild !== null && app.querySelector('.apexcharts-canvas') !== null,
      sheet: document.querySelector('head style').textContent,
      background: html.backgroundColor,
      overflow: html.overflow,
      height: html.height,
      top: box.top,
      width: box.width
    };
  });
  assert.deepEqual(view, {
    apps: 1,
    rootRendered: true,
    sheet: assets.css,
    background: 'rgb(19, 19, 19)',
    overflow: 'hidden',
    height: '512px',
    top: 60,
    width: 496
  });
  await recordUpdates();
  await settle();
  assertShows(await gauge(), 0, [], 'at first');
});

test('readings: every one that tests true is shown, the rest leave the gauge as it is', async () => {
  await host.startPage(assets);
  await recordUpdates();
  // [event argument list, percentage shown after it, whether it updates the chart]
  const steps = [
    ['[{"avg":37}]', 37, true],
    ['[null]', 37, false],
    ['[{"avg":', 37, false],
    ['[]', 37, false],
    ['[{"avg":0}]', 0, true],
    ['[{"avg":100}]', 100, true],
    ['[{"avg":64}]', 64, true]
  ];
  const updates = [];
  for (const [args, percent, updating] of steps) {
    await host.deliver('cpu_usage', args);
    if (updating) {
      updates.push([percent]);
    } else {
      await settle();
    }
    assertShows(await shows(percent), percent, updates, args);
  }
});

test('two equal readings in a row reach the chart as two series updates', async () => {
  await host.startPage(assets);
  await recordUpdates();
  await host.deliver('cpu_usage', '[{"avg":50}]');
  await host.deliver('cpu_usage', '[{"avg":50}]');
  await shows(50);
  await host.page.waitForFunction(() => window.updates.length >= 2, null, { timeout: 30000 });
  await settle();
  assert.deepEqual((await gauge()).updates, [[50], [50]]);
});

test('a reading delivered before the page has subscribed is never shown', async () => {
  await host.startPage(assets, (h) => h.deliver('cpu_usage', '[{"avg":55}]'));
  await recordUpdates();
  await host.page.waitForTimeout(1200);
  assertShows(await gauge(), 0, [], 'at first');
});

test('beneath the chart, the credit paragraph reads "Made by" and the name in strong, in white', async () => {
  await host.startPage(assets);
  const credit = await host.page.evaluate(() => {
    const p = document.getElementById('text');
    const outer = p.parentNode;
    // The chart library adds its resize sensor to the block that holds the
    // chart; everything else in it is the component's.
    const own = Array.from(outer.childNodes).filter((n) => !(n.classList && n.classList.contains('resize-triggers')));
    return {
      // The sensor also gives the block its position style.
      outer: [outer.tagName, outer.getAttributeNames().filter((a) => a !== 'style'), outer.parentNode.id],
      own: own.map((n) => (n.nodeType === 1 ? n.tagName + (n.querySelector('.apexcharts-canvas') ? ':chart' : '') : '#' + n.nodeValue)),
      nodes: Array.from(p.childNodes).map((n) => [n.nodeName, n.textContent]),
      text: p.innerText,
      colors: [getComputedStyle(p).color, getComputedStyle(p.querySelector('strong')).color]
    };
  });
  assert.deepEqual(credit, {
    outer: ['DIV', [], 'app'],
    own: ['DIV:chart', 'P'],
    nodes: [
      ['#text', '\n    Made by\n    '],
      ['STRONG', 'Orrelby']
    ],
    text: 'Made by Orrelby',
    colors: ['rgb(255, 255, 255)', 'rgb(255, 255, 255)']
  });
});

test('content taller than the window: the page stays 512 px tall, shows no scroll bar and does not scroll', async () => {
  await host.startPage(assets);
  await host.page.evaluate(() => {
    const tall = document.createElement('div');
    tall.style.height = '3000px';
    document.getElementById('app').appendChild(tall);
  });
  // Width left beside a scroll bar, and how far the wheel scrolled the page:
  // where it can scroll, once it has; where it cannot, after a while.
  const underWheel = async (overflow, scrolls) => {
    await host.page.evaluate((o) => {
      document.documentElement.style.overflow = o;
      scrollTo(0, 0);
    }, overflow);
    await host.page.mouse.move(256, 256);
    await host.page.mouse.wheel(0, 800);
    if (scrolls) {
      await host.page.waitForFunction(() => scrollY > 0, null, { timeout: 30000 });
    } else {
      await host.page.waitForTimeout(300);
    }
    return host.page.evaluate(() => ({
      height: getComputedStyle(document.documentElement).height,
      clientWidth: document.documentElement.clientWidth,
      scrolled: scrollY
    }));
  };
  assert.deepEqual(await underWheel('', false), { height: '512px', clientWidth: 512, scrolled: 0 });
  // The same page with the sheet's overflow overridden does show a bar and
  // scroll: the browser here draws bars and takes the wheel.
  const open = await underWheel('auto', true);
  assert.ok(open.clientWidth < 512 && open.scrolled > 0, JSON.stringify(open));
});

// The font that draws the text of the first element matching the selector,
// as the browser reports it, and whether it came from a web font. The chart
// redraws its labels as it animates: an element replaced between the look-up
// and the question is looked up again.
async function drawnIn(h, selector) {
  await h.cdp.send('DOM.enable');
  await h.cdp.send('CSS.enable');
  for (const deadline = Date.now() + 30000; ; ) {
    const { root } = await h.cdp.send('DOM.getDocument');
    const { nodeId } = await h.cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    try {
      const { fonts } = await h.cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      return fonts.map((f) => [f.familyName, f.postScriptName, f.isCustomFont]);
    } catch (e) {
      if (!/Could not find node/.test(e.message) || Date.now() > deadline) {
        throw e;
      }
    }
  }
}

// Starts the page, recording the data URLs that the browser fetches, and
// waits until the fonts in use have loaded.
async function startRecordingData(h) {
  const fetched = [];
  await h.cdp.send('Network.enable');
  h.cdp.on('Network.requestWillBeSent', (e) => e.request.url.startsWith('data:') && fetched.push(e.request.url));
  await h.startPage(assets);
  await h.page.evaluate(() => document.fonts.ready);
  return fetched;
}

test("the credit paragraph, bold name included, is drawn in the sheet's Roboto face, fetched from its WOFF2 data", async () => {
  const fetched = await startRecordingData(host);
  const faces = await host.page.evaluate(() =>
    Array.from(document.fonts).map((f) => [f.family, f.style, f.weight, f.status])
  );
  assert.deepEqual(faces, [['Roboto', 'normal', '400', 'loaded']]);
  assert.equal(
    await host.page.evaluate(() => getComputedStyle(document.getElementById('text')).fontFamily),
    'Roboto, Helvetica, Arial, sans-serif'
  );
  const roboto = [['Roboto', 'Roboto-Regular', true]];
  assert.deepEqual(await drawnIn(host, '#text'), roboto);
  assert.deepEqual(await drawnIn(host, '#text strong'), roboto);
  // The chart's labels keep the chart's own font.
  for (const [family, , web] of await drawnIn(host, '.apexcharts-datalabel-label')) {
    assert.ok(family !== 'Roboto' && !web, family);
  }
  // No system Roboto here, so the first source this engine takes is the WOFF2,
  // and it takes no other.
  const woff2 = fs.readFileSync(path.join(frontend, 'src', 'assets', 'fonts', 'Roboto-Regular.woff2'));
  assert.deepEqual(fetched, ['data:font/woff2;base64,' + woff2.toString('base64')]);
});

test('with a Roboto installed in the system, that font draws the credit paragraph and no font data is fetched', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-fonts-'));
  fs.copyFileSync(path.join(frontend, 'src', 'assets', 'fonts', 'Roboto-Regular.ttf'), path.join(dir, 'Roboto-Regular.ttf'));
  const config = path.join(dir, 'fonts.conf');
  fs.writeFileSync(
    config,
    '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n' +
      '<include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n' +
      `<dir>${dir}</dir>\n<cachedir>${path.join(dir, 'cache')}</cachedir>\n</fontconfig>\n`
  );
  const installed = await launch({ env: { ...process.env, FONTCONFIG_FILE: config } });
  try {
    const h = await Host.open(installed);
    const fetched = await startRecordingData(h);
    assert.deepEqual(await drawnIn(h, '#text'), [['Roboto', 'Roboto-Regular', false]]);
    assert.deepEqual(fetched.filter((url) => url.startsWith('data:font/') || url.startsWith('data:application/')), []);
    assert.deepEqual(h.pageErrors, []);
  } finally {
    await installed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
