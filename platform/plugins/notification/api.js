// The notification plugin's page API: window.__TRELLIS__.notification.
(function () {
  "use strict";
  const trellis = window.__TRELLIS__;
  if (!trellis || trellis.notification) return;
  const invoke = (command, args) => trellis.core.invoke("plugin:notification|" + command, args);
  trellis.notification = Object.freeze({
    batch: (args) => invoke("batch", args),
    cancel: (args) => invoke("cancel", args),
    checkPermissions: (args) => invoke("check_permissions", args),
    createChannel: (args) => invoke("create_channel", args),
    deleteChannel: (args) => invoke("delete_channel", args),
    getActive: (args) => invoke("get_active", args),
    getPending: (args) => invoke("get_pending", args),
    isPermissionGranted: (args) => invoke("is_permission_granted", args),
    listChannels: (args) => invoke("list_channels", args),
    notify: (args) => invoke("notify", args),
    permissionState: (args) => invoke("permission_state", args),
    registerActionTypes: (args) => invoke("register_action_types", args),
    registerListener: (args) => invoke("register_listener", args),
    removeActive: (args) => invoke("remove_active", args),
    requestPermission: (args) => invoke("request_permission", args),
    show: (args) => invoke("show", args),
  });
})();
