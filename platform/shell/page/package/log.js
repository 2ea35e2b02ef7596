'use strict';

// Each forwarder looks the shell up at call time: the shell installs it
// before the page script runs, not before this module is defined.
function forward(level) {
  return function (message) {
    window.shell.Log[level](message);
  };
}

module.exports = {
  Debug: forward('Debug'),
  Info: forward('Info'),
  Warning: forward('Warning'),
  Error: forward('Error'),
  Fatal: forward('Fatal')
};
