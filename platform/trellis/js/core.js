// The page API of the trellis framework: window.__TRELLIS__.core.invoke(cmd, args) calls a native
// command and returns a Promise of its JSON answer, rejected with the command's error text.
// The native side fills in the quoted placeholders below before it injects this script.
(function () {
  "use strict";
  if ("__TRELLIS_GLOBAL_API__" !== "true") return;
  if (Object.prototype.hasOwnProperty.call(window, "__TRELLIS__")) return;

  const key = "__TRELLIS_LAUNCH_KEY__";
  const platform = "__TRELLIS_PLATFORM__";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.trellis;
  // Bound now, so a page script that runs later cannot swap the transport.
  const post = channel ? channel.postMessage.bind(channel) : null;

  function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  function invoke(cmd, args) {
    if (typeof cmd !== "string" || cmd.length === 0) {
      return Promise.reject("invoke needs a command name");
    }
    if (post === null) return Promise.reject("the command bridge is not available");
    let sent;
    try {
      sent = post({ cmd: cmd, args: args === undefined ? {} : args, key: key });
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return Promise.resolve(sent).then(
      function (answer) {
        if (answer && answer.ok === true) return answer.value;
        throw answer && typeof answer.error === "string" ? answer.error : "malformed answer";
      },
      function (error) {
        throw errorText(error);
      }
    );
  }

  const api = {};
  Object.defineProperty(api, "core", {
    value: Object.freeze({ invoke: invoke }),
    enumerable: true,
  });
  Object.defineProperty(api, "platform", { value: platform, enumerable: true });
  Object.defineProperty(window, "__TRELLIS__", { value: api, enumerable: false });
})();
