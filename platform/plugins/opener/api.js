// The URL opener's page API: window.__TRELLIS__.opener.
(function () {
  "use strict";
  const trellis = window.__TRELLIS__;
  if (!trellis || trellis.opener) return;
  const invoke = (command, args) => trellis.core.invoke("plugin:opener|" + command, args);
  trellis.opener = Object.freeze({
    openPath: (args) => invoke("open_path", args),
    openUrl: (args) => invoke("open_url", args),
    revealItemInDir: (args) => invoke("reveal_item_in_dir", args),
  });
})();
