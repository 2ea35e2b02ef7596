'use strict';

function On(name, handler) {
  window.shell.OnEvent(name, handler);
}

function Once(name, handler) {
  window.shell.OnEventOnce(name, handler);
}

function OnMultiple(name, handler, count) {
  window.shell.OnEventMultiple(name, handler, count);
}

function Emit(name) {
  var shell = window.shell;
  shell.EmitEvent.apply(shell, arguments);
}

function Heartbeat(name, intervalMs, handler) {
  window.shell.Heartbeat(name, intervalMs, handler);
}

function Acknowledge(name) {
  window.shell.Acknowledge(name);
}

module.exports = {
  On: On,
  Once: Once,
  OnMultiple: OnMultiple,
  Emit: Emit,
  Heartbeat: Heartbeat,
  Acknowledge: Acknowledge
};
