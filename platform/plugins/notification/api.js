// The notification plugin's page API: window.__TRELLIS__.notification, and the page's standard
// Notification API carried over the same native commands, so that notifications reach the desktop
// only from pages that may call them.
(function () {
  "use strict";
  const trellis = window.__TRELLIS__;
  if (!trellis || trellis.notification) return;
  const invoke = (command, args) => trellis.core.invoke("plugin:notification|" + command, args);

  Object.defineProperty(trellis, "notification", {
    enumerable: true,
    value: Object.freeze({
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
    }),
  });

  const EventTarget = window.EventTarget;
  if (typeof EventTarget !== "function") return;

  // A call that cannot throw synchronously: every failure, the bridge's refusal among them,
  // arrives as a rejection.
  const call = (command, args) => Promise.resolve().then(() => invoke(command, args));
  const states = ["granted", "denied", "default"];

  // The page's permission as the native side answers it: "default" until is_permission_granted
  // answers, "denied" when the bridge refuses the page.
  let permission = "default";
  let answered = false;
  call("is_permission_granted").then(
    (granted) => {
      if (!answered && granted === true) permission = "granted";
    },
    () => {
      if (!answered) permission = "denied";
    }
  );

  const later = (error) =>
    setTimeout(() => {
      throw error;
    });
  const text = (value, fallback) => (value === undefined || value === null ? fallback : String(value));
  const iconUrl = (icon) => {
    try {
      return new URL(icon, document.baseURI).href;
    } catch (error) {
      return "";
    }
  };

  const own = new WeakMap();
  const handlers = ["onclick", "onshow", "onerror", "onclose"];

  function fire(target, type) {
    const event = new Event(type);
    const handler = own.get(target).handlers[type];
    if (typeof handler === "function") {
      try {
        handler.call(target, event);
      } catch (error) {
        later(error);
      }
    }
    target.dispatchEvent(event);
  }

  class Notification extends EventTarget {
    constructor(title, options) {
      if (arguments.length === 0) {
        throw new TypeError("Failed to construct 'Notification': 1 argument required.");
      }
      if (options !== undefined && options !== null && typeof options !== "object") {
        throw new TypeError("Failed to construct 'Notification': options must be an object.");
      }
      super();
      const o = options || {};
      const state = {
        title: String(title),
        body: text(o.body, ""),
        icon: o.icon ? iconUrl(String(o.icon)) : "",
        tag: text(o.tag, ""),
        lang: text(o.lang, ""),
        dir: ["ltr", "rtl"].includes(o.dir) ? o.dir : "auto",
        data: o.data === undefined ? null : o.data,
        silent: o.silent === undefined || o.silent === null ? null : Boolean(o.silent),
        requireInteraction: Boolean(o.requireInteraction),
        timestamp: Date.now(),
        handlers: {},
        id: null,
        closing: false,
      };
      own.set(this, state);

      const args = { title: state.title, body: state.body };
      if (state.icon) args.icon = state.icon;
      if (state.tag) args.tag = state.tag;
      call("notify", args).then(
        (id) => {
          state.id = id;
          if (state.closing) return closeNative(this);
          fire(this, "show");
        },
        () => fire(this, "error")
      );
    }

    close() {
      const state = own.get(this);
      if (state.closing) return;
      state.closing = true;
      if (state.id !== null) closeNative(this);
    }

    static get permission() {
      return permission;
    }

    static get maxActions() {
      return 0;
    }

    static requestPermission(callback) {
      return call("request_permission").then(
        (state) => (states.includes(state) ? state : "denied"),
        () => "denied"
      ).then((state) => {
        answered = true;
        permission = state;
        if (typeof callback === "function") {
          try {
            callback(state);
          } catch (error) {
            later(error);
          }
        }
        return state;
      });
    }
  }

  function closeNative(target) {
    const state = own.get(target);
    return call("cancel", { notifications: [state.id] }).then(
      () => fire(target, "close"),
      () => fire(target, "close")
    );
  }

  for (const name of ["title", "body", "icon", "tag", "lang", "dir", "data", "silent",
                      "requireInteraction", "timestamp"]) {
    Object.defineProperty(Notification.prototype, name, {
      configurable: true,
      enumerable: true,
      get() {
        return own.get(this)[name];
      },
    });
  }
  for (const name of handlers) {
    Object.defineProperty(Notification.prototype, name, {
      configurable: true,
      enumerable: true,
      get() {
        const handler = own.get(this).handlers[name.slice(2)];
        return handler === undefined ? null : handler;
      },
      set(value) {
        own.get(this).handlers[name.slice(2)] = typeof value === "function" ? value : null;
      },
    });
  }
  Object.defineProperty(Notification.prototype, Symbol.toStringTag, { value: "Notification" });

  Object.defineProperty(window, "Notification", {
    configurable: true,
    writable: true,
    value: Notification,
  });
})();
