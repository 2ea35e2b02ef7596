// Page side of the window shell. Evaluated into the host document before the
// page script; installs window.shell and reports "loaded" to the native side.
// ECMAScript 5 only: the Windows browser control runs it in IE11 mode, before
// the page's polyfills exist.
(function (window) {
  'use strict';

  var document = window.document;

  function transport() {
    var webkit = window.webkit;
    if (webkit && webkit.messageHandlers && webkit.messageHandlers.shell) {
      return function (text) {
        webkit.messageHandlers.shell.postMessage(text);
      };
    }
    var external = window.external;
    // A COM method's typeof is "unknown" in IE, so test only that it is there.
    if (external && typeof external.Post !== 'undefined') {
      return function (text) {
        external.Post(text);
      };
    }
    return null;
  }

  function send(text) {
    var to = transport();
    if (to === null) {
      throw new Error('shell: no native transport in this document');
    }
    to(text);
  }

  function post(message) {
    send(JSON.stringify(message));
  }

  function requireName(name, what) {
    if (typeof name !== 'string' || name === '') {
      throw new TypeError(what + ': the event name must be a non-empty string');
    }
  }

  function requireFunction(fn, what) {
    if (typeof fn !== 'function') {
      throw new TypeError(what + ': the handler must be a function');
    }
  }

  // Events: name -> list of {handler, left}; left is -1 for no limit.
  var subscribers = {};

  function subscribe(name, handler, left, what) {
    requireName(name, what);
    requireFunction(handler, what);
    if (!subscribers.hasOwnProperty(name)) {
      subscribers[name] = [];
    }
    subscribers[name].push({ handler: handler, left: left });
  }

  function decodeArgs(jsonArgsText) {
    try {
      var args = JSON.parse(jsonArgsText);
      return Object.prototype.toString.call(args) === '[object Array]' ? args : [];
    } catch (e) {
      return [];
    }
  }

  function deliver(name, jsonArgsText) {
    var list = subscribers.hasOwnProperty(name) ? subscribers[name] : null;
    if (list === null || list.length === 0) {
      return;
    }
    var args = decodeArgs(jsonArgsText);
    // Count down before calling, so a handler that subscribes or throws
    // cannot disturb this delivery.
    var calls = list.slice();
    subscribers[name] = list.filter(function (s) {
      if (s.left > 0) {
        s.left -= 1;
      }
      return s.left !== 0;
    });
    var failure = null;
    calls.forEach(function (s) {
      try {
        s.handler.apply(null, args);
      } catch (e) {
        if (failure === null) {
          failure = e;
        }
      }
    });
    if (failure !== null) {
      // Every handler has had the event; report the first failure as an
      // uncaught error of its own.
      window.setTimeout(function () {
        throw failure;
      }, 0);
    }
  }

  function emit(name) {
    requireName(name, 'EmitEvent');
    post({ kind: 'emit', name: name, data: Array.prototype.slice.call(arguments, 1) });
  }

  function logger(level) {
    return function (message) {
      post({ kind: 'log', level: level, message: String(message) });
    };
  }

  function browser(action) {
    return function (target) {
      if (typeof target !== 'string' || target === '') {
        throw new TypeError('Browser: the target must be a non-empty string');
      }
      post({ kind: 'browser', action: action, target: target });
    };
  }

  // Calls of bound methods waiting for their answer: id -> {resolve, reject}.
  var pending = {};
  var lastCallId = 0;

  function callMethod(bindingName) {
    return function () {
      var args = Array.prototype.slice.call(arguments);
      // Looked up at call time: in IE11 mode Promise comes with the page's
      // polyfills, after this runtime.
      var Promise = window.Promise;
      return new Promise(function (resolve, reject) {
        lastCallId += 1;
        var id = lastCallId;
        var text;
        try {
          text = JSON.stringify({ kind: 'call', id: id, name: bindingName, args: args });
        } catch (e) {
          reject(e);
          return;
        }
        pending[id] = { resolve: resolve, reject: reject };
        try {
          send(text);
        } catch (e) {
          delete pending[id];
          reject(e);
        }
      });
    };
  }

  var shell = {
    OnEvent: function (name, handler) {
      subscribe(name, handler, -1, 'OnEvent');
    },
    OnEventOnce: function (name, handler) {
      subscribe(name, handler, 1, 'OnEventOnce');
    },
    OnEventMultiple: function (name, handler, count) {
      if (typeof count !== 'number' || count < 1 || Math.floor(count) !== count) {
        throw new TypeError('OnEventMultiple: the count must be a whole number of at least 1');
      }
      subscribe(name, handler, count, 'OnEventMultiple');
    },
    EmitEvent: emit,
    Heartbeat: function (name, intervalMs, handler) {
      requireName(name, 'Heartbeat');
      requireFunction(handler, 'Heartbeat');
      if (typeof intervalMs !== 'number' || !(intervalMs > 0)) {
        throw new TypeError('Heartbeat: the interval must be a positive number of milliseconds');
      }
      var timer = window.setInterval(function () {
        emit(name);
      }, intervalMs);
      subscribe(
        name,
        function () {
          window.clearInterval(timer);
          handler.apply(null, arguments);
        },
        1,
        'Heartbeat'
      );
    },
    Acknowledge: function (name) {
      emit(name);
    },
    OnPageStart: function (callback) {
      requireFunction(callback, 'OnPageStart');
      callback();
    },
    Log: {
      Debug: logger('debug'),
      Info: logger('info'),
      Warning: logger('warning'),
      Error: logger('error'),
      Fatal: logger('fatal')
    },
    Browser: {
      OpenURL: browser('url'),
      OpenFile: browser('file')
    },

    // Entries for the native side.
    _bind: function (bindingNames) {
      var backend = window.backend || {};
      bindingNames.forEach(function (bindingName) {
        var parts = String(bindingName).split('.');
        if (parts.length !== 3 || parts[0] === '' || parts[1] === '' || parts[2] === '') {
          logger('error')('shell: ignored binding name "' + bindingName + '": not package.Type.Method');
          return;
        }
        var type = backend.hasOwnProperty(parts[1]) ? backend[parts[1]] : (backend[parts[1]] = {});
        type[parts[2]] = callMethod(String(bindingName));
      });
      window.backend = backend;
    },
    _addStyle: function (cssText) {
      var style = document.createElement('style');
      style.type = 'text/css';
      style.appendChild(document.createTextNode(cssText));
      document.head.appendChild(style);
    },
    _runScript: function (jsText) {
      var script = document.createElement('script');
      script.text = jsText;
      // An inline script runs while it is appended; its own errors go to
      // window.onerror and do not stop the acknowledgement.
      document.body.appendChild(script);
      post({ kind: 'ack' });
    },
    _ready: function () {},
    _deliver: deliver,
    _settle: function (id, errorText, jsonResultText) {
      if (!pending.hasOwnProperty(id)) {
        return;
      }
      var call = pending[id];
      delete pending[id];
      if (errorText !== null && errorText !== undefined) {
        call.reject(new Error(String(errorText)));
        return;
      }
      if (jsonResultText === null || jsonResultText === undefined) {
        call.resolve(null);
        return;
      }
      var result;
      try {
        result = JSON.parse(jsonResultText);
      } catch (e) {
        call.reject(new Error('shell: undecodable answer to ' + id + ': ' + e.message));
        return;
      }
      call.resolve(result);
    }
  };

  window.shell = shell;
  post({ kind: 'loaded' });
})(window);
