'use strict';

// The page-side package: each forwarder reaches the shell's global object
// entry of the same role, with the same arguments, looked up at call time.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { shellPage } = require('./support/paths');

const runtime = require(path.join(shellPage, 'package'));

// A stand-in shell that records which entry was called with what.
function recordingShell(calls) {
  const entry = (name) =>
    function () {
      calls.push([name, this, Array.prototype.slice.call(arguments)]);
    };
  const shell = {};
  for (const name of ['OnEvent', 'OnEventOnce', 'OnEventMultiple', 'EmitEvent', 'Heartbeat', 'Acknowledge', 'OnPageStart']) {
    shell[name] = entry(name);
  }
  shell.Log = {};
  for (const level of ['Debug', 'Info', 'Warning', 'Error', 'Fatal']) {
    shell.Log[level] = entry('Log.' + level);
  }
  shell.Browser = { OpenURL: entry('Browser.OpenURL'), OpenFile: entry('Browser.OpenFile') };
  return shell;
}

test('every forwarder calls its shell entry with its arguments', () => {
  const fn = () => {};
  const cases = [
    [() => runtime.OnPageStart(fn), 'OnPageStart', [fn]],
    [() => runtime.Events.On('e', fn), 'OnEvent', ['e', fn]],
    [() => runtime.Events.Once('e', fn), 'OnEventOnce', ['e', fn]],
    [() => runtime.Events.OnMultiple('e', fn, 3), 'OnEventMultiple', ['e', fn, 3]],
    [() => runtime.Events.Emit('e', 1, { a: 2 }), 'EmitEvent', ['e', 1, { a: 2 }]],
    [() => runtime.Events.Emit('e'), 'EmitEvent', ['e']],
    [() => runtime.Events.Heartbeat('e', 100, fn), 'Heartbeat', ['e', 100, fn]],
    [() => runtime.Events.Acknowledge('e'), 'Acknowledge', ['e']],
    [() => runtime.Log.Debug('m'), 'Log.Debug', ['m']],
    [() => runtime.Log.Info('m'), 'Log.Info', ['m']],
    [() => runtime.Log.Warning('m'), 'Log.Warning', ['m']],
    [() => runtime.Log.Error('m'), 'Log.Error', ['m']],
    [() => runtime.Log.Fatal('m'), 'Log.Fatal', ['m']],
    [() => runtime.Browser.OpenURL('https://example.org/'), 'Browser.OpenURL', ['https://example.org/']],
    [() => runtime.Browser.OpenFile('/tmp/x'), 'Browser.OpenFile', ['/tmp/x']]
  ];
  for (const [call, entry, args] of cases) {
    const calls = [];
    // Installed only now: the forwarders must not have captured it earlier.
    global.window = { shell: recordingShell(calls) };
    call();
    assert.equal(calls.length, 1, entry);
    const [name, self, got] = calls[0];
    assert.equal(name, entry);
    assert.deepEqual(got, args, entry);
    assert.ok(self === global.window.shell || self === global.window.shell.Log || self === global.window.shell.Browser, entry + ' receiver');
  }
});

test('without the shell, OnPageStart fails with an error and calls nothing', () => {
  global.window = {};
  let called = false;
  assert.throws(() => runtime.OnPageStart(() => (called = true)), TypeError);
  assert.equal(called, false);
});
