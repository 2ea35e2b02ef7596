'use strict';

// The native side checks the target (http/https URL, existing regular file)
// and opens it with the desktop's default handler.
function OpenURL(url) {
  window.shell.Browser.OpenURL(url);
}

function OpenFile(path) {
  window.shell.Browser.OpenFile(path);
}

module.exports = {
  OpenURL: OpenURL,
  OpenFile: OpenFile
};
