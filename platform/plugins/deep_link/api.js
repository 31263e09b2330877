// The deep-link plugin's page API: window.__TRELLIS__.deepLink.
(function () {
  "use strict";
  const trellis = window.__TRELLIS__;
  if (!trellis || trellis.deepLink) return;
  const invoke = (command, args) => trellis.core.invoke("plugin:deep-link|" + command, args);
  trellis.deepLink = Object.freeze({
    getCurrent: (args) => invoke("get_current", args),
    isRegistered: (args) => invoke("is_registered", args),
    register: (args) => invoke("register", args),
    unregister: (args) => invoke("unregister", args),
  });
})();
