// Runs each plugin page script in a bare context: without the framework's global it adds nothing;
// with it, each function invokes its plugin's command with the arguments it was given.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const root = process.argv[2];
const plugins = [
  {
    file: "deep_link/api.js", member: "deepLink", name: "deep-link",
    commands: { getCurrent: "get_current", isRegistered: "is_registered", register: "register",
                unregister: "unregister" },
  },
  {
    file: "notification/api.js", member: "notification", name: "notification",
    commands: {
      batch: "batch", cancel: "cancel", checkPermissions: "check_permissions",
      createChannel: "create_channel", deleteChannel: "delete_channel", getActive: "get_active",
      getPending: "get_pending", isPermissionGranted: "is_permission_granted",
      listChannels: "list_channels", notify: "notify", permissionState: "permission_state",
      registerActionTypes: "register_action_types", registerListener: "register_listener",
      removeActive: "remove_active", requestPermission: "request_permission", show: "show",
    },
  },
  {
    file: "opener/api.js", member: "opener", name: "opener",
    commands: { openPath: "open_path", openUrl: "open_url", revealItemInDir: "reveal_item_in_dir" },
  },
  {
    file: "window_state/api.js", member: "windowState", name: "window-state",
    commands: { filename: "filename", restoreState: "restore_state",
                saveWindowState: "save_window_state" },
  },
];

for (const plugin of plugins) {
  const source = fs.readFileSync(path.join(root, "platform/plugins", plugin.file), "utf8");

  const bare = { window: {} };
  bare.window = bare;
  vm.runInNewContext(source, bare);
  assert.deepStrictEqual(Object.keys(bare).filter((k) => k !== "window"), [], plugin.file);
  assert.strictEqual(bare.__TRELLIS__, undefined, plugin.file);

  const calls = [];
  const trellis = { core: { invoke: (command, args) => { calls.push([command, args]); return 7; } } };
  const page = { __TRELLIS__: trellis };
  page.window = page;
  vm.runInNewContext(source, page);
  const api = trellis[plugin.member];
  assert.ok(api, plugin.file + " adds " + plugin.member);
  assert.deepStrictEqual(Object.keys(api).sort(), Object.keys(plugin.commands).sort(), plugin.file);
  for (const [fn, command] of Object.entries(plugin.commands)) {
    const args = { probe: fn };
    assert.strictEqual(api[fn](args), 7);
    assert.deepStrictEqual(calls.pop(), ["plugin:" + plugin.name + "|" + command, args]);
  }

  // Running it again leaves the first definition in place.
  vm.runInNewContext(source, page);
  assert.strictEqual(trellis[plugin.member], api, plugin.file);
}
console.log("page API scripts: " + plugins.length + " plugins checked");
