// The window-state plugin's page API: window.__TRELLIS__.windowState.
(function () {
  "use strict";
  const trellis = window.__TRELLIS__;
  if (!trellis || trellis.windowState) return;
  const invoke = (command, args) => trellis.core.invoke("plugin:window-state|" + command, args);
  trellis.windowState = Object.freeze({
    filename: (args) => invoke("filename", args),
    restoreState: (args) => invoke("restore_state", args),
    saveWindowState: (args) => invoke("save_window_state", args),
  });
})();
