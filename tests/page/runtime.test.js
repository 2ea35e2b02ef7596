'use strict';

// The shell's page-side runtime, evaluated into the real host document in
// headless Chromium; the native side is the recording stand-in transport.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { hostForEachTest, pageAssets, runtimeText } = require('./support/shell');
const { parse } = require('./support/bundle');

let host;
hostForEachTest((h) => (host = h), { loadRuntime: true });

// Runs a page-side function in the host document and returns its value.
const inPage = (fn, arg) => host.page.evaluate(fn, arg);

test('the runtime is ECMAScript 5: the IE11 document mode evaluates it before any polyfill', () => {
  assert.doesNotThrow(() => parse(runtimeText, 5));
});

test('the runtime installs window.shell and posts loaded once', async () => {
  assert.deepEqual(await host.posted(), [{ kind: 'loaded' }]);
  const entries = await inPage(() => ({
    shell: Object.keys(window.shell).sort(),
    log: Object.keys(window.shell.Log),
    browser: Object.keys(window.shell.Browser)
  }));
  assert.deepEqual(entries, {
    shell: [
      'Acknowledge', 'Browser', 'EmitEvent', 'Heartbeat', 'Log', 'OnEvent', 'OnEventMultiple', 'OnEventOnce',
      'OnPageStart', '_addStyle', '_bind', '_deliver', '_ready', '_runScript', '_settle'
    ],
    log: ['Debug', 'Info', 'Warning', 'Error', 'Fatal'],
    browser: ['OpenURL', 'OpenFile']
  });
});

test('OnEvent calls its handler without a receiver with the decoded list, for every delivery', async () => {
  await inPage(() => {
    window.calls = [];
    shell.OnEvent('cpu_usage', function () {
      'use strict';
      window.calls.push({ self: this, args: Array.prototype.slice.call(arguments) });
    });
  });
  await host.deliver('cpu_usage', '[{"avg":37}]');
  await host.deliver('cpu_usage', '[null]');
  await host.deliver('cpu_usage', '[1,"two",[3],{"four":null},"\u2028"]');
  await host.deliver('other', '[{"avg":1}]');
  assert.deepEqual(await inPage(() => window.calls), [
    { self: null, args: [{ avg: 37 }] },
    { self: null, args: [null] },
    { self: null, args: [1, 'two', [3], { four: null }, '\u2028'] }
  ]);
});

test('an argument list that does not decode to a list calls the handlers with no arguments', async () => {
  await inPage(() => {
    window.counts = [];
    shell.OnEvent('e', function () {
      window.counts.push(arguments.length);
    });
  });
  for (const text of ['not json', '', '[{"avg":', '{"avg":37}', '37', 'null', '"[1]"']) {
    await host.deliver('e', text);
  }
  assert.deepEqual(await inPage(() => window.counts), [0, 0, 0, 0, 0, 0, 0]);
});

test('an event with no subscriber is dropped, not kept for a later subscriber', async () => {
  await host.deliver('e', '[1]');
  await inPage(() => {
    window.got = [];
    shell.OnEvent('e', (v) => window.got.push(v));
  });
  await host.deliver('e', '[2]');
  assert.deepEqual(await inPage(() => window.got), [2]);
});

test('Once and Multiple subscriptions end after their count; OnEvent never does', async () => {
  await inPage(() => {
    window.got = { on: [], once: [], twice: [] };
    shell.OnEvent('e', (v) => window.got.on.push(v));
    shell.OnEventOnce('e', (v) => window.got.once.push(v));
    shell.OnEventMultiple('e', (v) => window.got.twice.push(v), 2);
  });
  for (const n of [1, 2, 3, 4]) {
    await host.deliver('e', `[${n}]`);
  }
  assert.deepEqual(await inPage(() => window.got), { on: [1, 2, 3, 4], once: [1], twice: [1, 2] });
});

test('subscriptions with a bad handler, name or count are refused with a TypeError and change nothing', async () => {
  const cases = [
    "shell.OnEvent('e', 'not a function')",
    "shell.OnEvent('', function () {})",
    "shell.OnEventOnce('e')",
    "shell.OnEventMultiple('e', function () {}, 0)",
    "shell.OnEventMultiple('e', function () {}, 1.5)",
    "shell.OnEventMultiple('e', function () {}, '2')",
    "shell.Heartbeat('e', 0, function () {})"
  ];
  const results = await inPage((list) => {
    return list.map((code) => {
      try {
        window.eval(code);
        return 'accepted';
      } catch (e) {
        return e instanceof TypeError ? 'TypeError' : String(e);
      }
    });
  }, cases);
  assert.deepEqual(results, cases.map(() => 'TypeError'));
  await host.deliver('e', '[1]');
  assert.deepEqual(await host.posted(), [{ kind: 'loaded' }]);
  assert.deepEqual(host.pageErrors, []);
});

test('a throwing handler does not keep the event from the other handlers and surfaces as a page error', async () => {
  await inPage(() => {
    window.got = [];
    shell.OnEvent('e', () => {
      throw new Error('handler failed');
    });
    shell.OnEvent('e', (v) => window.got.push(v));
  });
  await host.deliver('e', '[5]');
  assert.deepEqual(await inPage(() => window.got), [5]);
  // The failure is rethrown from a timer of its own; the page reports it when it runs.
  for (const deadline = Date.now() + 30000; host.pageErrors.length === 0 && Date.now() < deadline; ) {
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.deepEqual(host.pageErrors.map((e) => e.message), ['handler failed']);
});

test('OnPageStart calls its callback once, at once, before returning', async () => {
  const order = await inPage(() => {
    const seen = [];
    shell.OnPageStart(() => seen.push('callback'));
    seen.push('returned');
    return seen;
  });
  assert.deepEqual(order, ['callback', 'returned']);
});

test('page-side calls post the messages of the bridge', async () => {
  await inPage(() => {
    shell.EmitEvent('ping', 1, { a: 'b' });
    shell.EmitEvent('bare');
    shell.Acknowledge('pong');
    shell.Log.Debug('d');
    shell.Log.Info('i');
    shell.Log.Warning('w');
    shell.Log.Error('e');
    shell.Log.Fatal(42);
    shell.Browser.OpenURL('https://example.org/');
    shell.Browser.OpenFile('/tmp/a file.txt');
  });
  assert.deepEqual((await host.posted()).slice(1), [
    { kind: 'emit', name: 'ping', data: [1, { a: 'b' }] },
    { kind: 'emit', name: 'bare', data: [] },
    { kind: 'emit', name: 'pong', data: [] },
    { kind: 'log', level: 'debug', message: 'd' },
    { kind: 'log', level: 'info', message: 'i' },
    { kind: 'log', level: 'warning', message: 'w' },
    { kind: 'log', level: 'error', message: 'e' },
    { kind: 'log', level: 'fatal', message: '42' },
    { kind: 'browser', action: 'url', target: 'https://example.org/' },
    { kind: 'browser', action: 'file', target: '/tmp/a file.txt' }
  ]);
});

test('Heartbeat sends its event until the answer arrives, then calls the handler once', async () => {
  await inPage(() => {
    window.answers = [];
    shell.Heartbeat('hb', 20, function () {
      window.answers.push(Array.prototype.slice.call(arguments));
    });
  });
  const beats = async () => (await host.posted()).filter((m) => m.kind === 'emit' && m.name === 'hb').length;
  await host.page.waitForFunction(() => window.__posted.length >= 3);
  await host.deliver('hb', '[7,"x"]');
  const sent = await beats();
  await host.deliver('hb', '[8]');
  await new Promise((r) => setTimeout(r, 150));
  assert.ok(sent >= 2);
  assert.equal(await beats(), sent, 'no beat after the answer');
  assert.deepEqual(await inPage(() => window.answers), [[7, 'x']]);
});

test('_bind makes promise-returning methods whose calls _settle resolves or rejects', async () => {
  await host.call('_bind', ['sys.Stats.GetCPUUsage', 'sys.Stats.Other', 'bad', 'a..b']);
  assert.deepEqual(
    await inPage(() => ({ stats: Object.keys(window.backend.Stats), types: Object.keys(window.backend) })),
    { stats: ['GetCPUUsage', 'Other'], types: ['Stats'] }
  );
  await inPage(() => {
    window.outcomes = {};
    ['ok', 'null', 'error', 'garbled', 'unanswered'].forEach((label, i) => {
      window.backend.Stats.GetCPUUsage(i, label).then(
        (v) => (window.outcomes[label] = { resolved: v }),
        (e) => (window.outcomes[label] = { rejected: e instanceof Error ? e.message : e })
      );
    });
  });
  const calls = (await host.posted()).filter((m) => m.kind === 'call');
  assert.deepEqual(
    calls.map((c) => [c.name, c.args]),
    [0, 1, 2, 3, 4].map((i) => ['sys.Stats.GetCPUUsage', [i, ['ok', 'null', 'error', 'garbled', 'unanswered'][i]]])
  );
  const ids = calls.map((c) => c.id);
  assert.equal(new Set(ids).size, 5, 'call ids differ');
  const [ok, nul, error, garbled] = ids;
  await host.evaluate(`shell._settle(${ok}, null, '{"avg":37}');void 0`);
  await host.evaluate(`shell._settle(${nul}, null, null);void 0`);
  await host.evaluate(`shell._settle(${error}, "measurement failed", null);void 0`);
  await host.evaluate(`shell._settle(${garbled}, null, '{"avg":');void 0`);
  // A second answer, or one for a call nobody made, changes nothing.
  await host.evaluate(`shell._settle(${ok}, null, '1');shell._settle(99999, null, '1');void 0`);
  await host.page.waitForFunction(() => Object.keys(window.outcomes).length >= 4);
  const outcomes = await inPage(() => window.outcomes);
  assert.deepEqual(outcomes.ok, { resolved: { avg: 37 } });
  assert.deepEqual(outcomes.null, { resolved: null });
  assert.deepEqual(outcomes.error, { rejected: 'measurement failed' });
  assert.ok(outcomes.garbled.rejected, 'an undecodable answer rejects');
  assert.equal(outcomes.unanswered, undefined);
  // The malformed binding names were reported, not bound.
  const logs = (await host.posted()).filter((m) => m.kind === 'log');
  assert.equal(logs.length, 2);
  assert.ok(logs.every((l) => l.level === 'error'));
});

test('a call whose arguments cannot be encoded rejects and posts nothing', async () => {
  await host.call('_bind', ['sys.Stats.GetCPUUsage']);
  const result = await inPage(() => {
    const cyclic = {};
    cyclic.self = cyclic;
    return window.backend.Stats.GetCPUUsage(cyclic).then(
      () => 'resolved',
      (e) => e instanceof TypeError
    );
  });
  assert.equal(result, true);
  assert.deepEqual(await host.posted(), [{ kind: 'loaded' }]);
});

test('_addStyle puts the exact text in a text/css style element, the last child of head', async () => {
  for (const css of ['a:after{content:"\\"q\\" </style> \\\\"}', pageAssets().css]) {
    await host.call('_addStyle', css);
    const last = await inPage(() => {
      const el = document.head.lastElementChild;
      return { tag: el.tagName, type: el.getAttribute('type'), text: el.textContent, isLast: el === document.head.lastChild };
    });
    assert.deepEqual(last, { tag: 'STYLE', type: 'text/css', text: css, isLast: true });
  }
});

test('_runScript runs the script at once, appended to body, and then posts ack, also when the script throws', async () => {
  const ran = await host.evaluate(
    'shell._runScript("window.ranAt = window.__posted.length; window.inBody = document.currentScript.parentNode === document.body;");' +
      'window.ranAt'
  );
  assert.equal(ran, 1, 'ran before ack');
  assert.equal(await inPage(() => window.inBody), true);
  await host.call('_runScript', 'throw new Error("page script failed")');
  assert.deepEqual(await host.posted(), [{ kind: 'loaded' }, { kind: 'ack' }, { kind: 'ack' }]);
  assert.deepEqual(host.pageErrors.map((e) => e.message), ['page script failed']);
});
