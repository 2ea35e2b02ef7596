'use strict';

// The shell calls the callback once, before this returns.
function OnPageStart(callback) {
  window.shell.OnPageStart(callback);
}

module.exports = {
  OnPageStart: OnPageStart
};
