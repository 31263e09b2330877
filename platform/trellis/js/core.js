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
  // Bound now, so a page script that runs later cannot swap the transport, the address or JSON.
  const post = channel ? channel.postMessage.bind(channel) : null;
  const addressOf = getterOf(window.location, "href");
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  // The native reader takes this much nesting, with the envelope around the arguments.
  const maxDepth = 100;

  function getterOf(object, name) {
    for (let at = object; at !== null; at = Object.getPrototypeOf(at)) {
      const property = Object.getOwnPropertyDescriptor(at, name);
      if (property && property.get) return property.get.bind(object);
    }
    return () => object[name];
  }

  function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  // The arguments as the plain JSON value that the native side will read, or a thrown text that
  // names what cannot be sent.
  function plainArgs(cmd, args) {
    const invalid = (what) => ({
      unsendable:
        "invalid args for command `" + cmd + "`: " + what + " cannot be turned into JSON",
    });
    // Each object's holder on the way down: the path back from a value names its depth and
    // shows a cycle.
    const holders = new Map();
    let text;
    try {
      text = stringify(args, function (name, value) {
        if (typeof value === "function") throw invalid("a function");
        if (typeof value === "symbol") throw invalid("a Symbol");
        if (typeof value === "bigint") throw invalid("a BigInt");
        if (value !== null && typeof value === "object") {
          let depth = 1;
          for (let at = this; holders.has(at); at = holders.get(at)) {
            if (at === value) throw invalid("a cycle");
            ++depth;
          }
          if (depth > maxDepth) throw invalid("nesting deeper than " + maxDepth + " levels");
          holders.set(value, this);
        }
        return value;
      });
    } catch (error) {
      if (error && typeof error.unsendable === "string") throw error.unsendable;
      throw errorText(error);
    }
    return parse(text);
  }

  function invoke(cmd, args) {
    if (typeof cmd !== "string" || cmd.length === 0) {
      return Promise.reject("invoke needs a command name");
    }
    if (post === null) return Promise.reject("the command bridge is not available");
    let sent;
    try {
      const plain = plainArgs(cmd, args === undefined ? {} : args);
      sent = post({ cmd: cmd, args: plain, key: key, url: addressOf() });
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
