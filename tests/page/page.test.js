'use strict';

// The built page in headless Chromium, started in the real host document by
// the real runtime the way the shell starts it, fed with "cpu_usage" events.
const { test, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { launch, Host, pageAssets } = require('./support/shell');

const assets = pageAssets();

let browser;
let host;
before(async () => {
  browser = await launch();
});
after(() => browser.close());
beforeEach(async () => {
  host = await Host.open(browser);
});
afterEach(async () => {
  assert.deepEqual(host.pageErrors, [], 'no script errors on the page');
  await host.close();
});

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
    { timeout: 5000 }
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
      top: box.top,
      width: box.width,
      scrolls: document.documentElement.scrollHeight > innerHeight && scrollY !== 0
    };
  });
  assert.deepEqual(view, {
    apps: 1,
    rootRendered: true,
    sheet: assets.css,
    background: 'rgb(19, 19, 19)',
    overflow: 'hidden',
    top: 60,
    width: 496,
    scrolls: false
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
