// The local page scheme and the command bridge, from local and remote pages.

#include "app_harness.h"
#include "trellis/plugin.h"

using nlohmann::json;

namespace {

// A plugin that serves one command, to see plugin routing.
class ProbePlugin : public trellis::Plugin {
 public:
  std::string name() const override { return "probe"; }
  // Returning false leaves the call unanswered here; the page then gets the same "not available in
  // this build" error as for a plugin that does not exist.
  bool handle_command(trellis::Invocation& call) override {
    if (call.command() != "ping") return false;
    call.resolve({{"pong", call.args().value("n", 0)}, {"window", call.window().label()}});
    return true;
  }
};

// The page embeds this text and the policy carries its hash, so both must come from the same
// bytes; a single added space in the page would stop the script from running.
const char* kInline = "window.inlineRan = true;";

// Runs in the page and gathers every result in one object, which the final "report" call hands to
// the checks in the command handler. The settle helper turns a rejection into a value, so an
// expected failure does not end the script; an unexpected one is reported under "thrown" instead
// of leaving the test waiting.
const char* kLocalScript = R"JS(
(async () => {
  const invoke = window.__TRELLIS__.core.invoke;
  const settle = (p) => p.then((v) => ({ value: v }), (e) => ({ error: e }));
  const r = {};
  r.inlineRan = window.inlineRan === true;
  r.platform = window.__TRELLIS__.platform;
  const own = await fetch("/app.js");
  r.ownText = (await own.text()).includes("const settle");
  r.ownType = own.headers.get("content-type");
  const page = await fetch("/");
  r.policy = page.headers.get("content-security-policy");
  r.pageType = page.headers.get("content-type");
  r.missing = (await fetch("/nope.txt")).status;
  r.echo = await settle(invoke("echo", { list: [1, "x", null], text: window.TEST.tricky }));
  r.fail = await settle(invoke("fail", {}));
  r.silent = await settle(invoke("silent"));
  r.orderedKeys = Object.keys(await invoke("ordered"));
  r.badText = await settle(invoke("badtext"));
  r.ungranted = await settle(invoke("ungranted"));
  r.noPlugin = await settle(invoke("plugin:nope|x"));
  r.probe = await settle(invoke("plugin:probe|ping", { n: 2 }));
  r.probeOther = await settle(invoke("plugin:probe|other"));
  try {
    r.health = (await fetch(window.TEST.health, { mode: "no-cors" })).type;
  } catch (e) {
    r.health = "refused";
  }
  try {
    await fetch(window.TEST.blocked, { mode: "no-cors" });
    r.blocked = "loaded";
  } catch (e) {
    r.blocked = "refused";
  }
  r.pwned = window.pwned !== undefined;
  await invoke("report", r);
})().catch((e) => window.__TRELLIS__.core.invoke("report", { thrown: String(e) }));
)JS";

std::string local_index() {
  return std::string("<!doctype html><html><head><script>") + kInline +
         "</script><script src=\"/app.js\"></script></head><body>local</body></html>";
}

}  // namespace

DISPLAY_CASE(local_page) {
  // A closing script tag, both quotes, a backslash and U+2028: if a step on the way pasted this
  // into markup or script unescaped, window.pwned would be set or the echoed text would differ.
  const std::string tricky = "</script><script>window.pwned=1</script>\"'\\\u2028";
  test::LoopbackServer server({{"/health", {"text/plain", "ok", {}}}});
  // The command "ungranted" is left out of the grants so that the access check refuses it. The two
  // plugin calls without a handler are granted, so they get past that check and fail at routing,
  // with a different message.
  auto context = test::make_context({{"/index.html", local_index()}, {"/app.js", kLocalScript}},
                                    {test::script_hash(kInline)},
                                    {"echo", "fail", "silent", "ordered", "badtext", "report",
                                     "plugin:nope|x", "plugin:probe|ping", "plugin:probe|other"});
  trellis::Builder builder;
  builder.plugin(std::make_unique<ProbePlugin>());
  builder.command_handler([&](trellis::Invocation& call) {
    if (call.command() == "echo") return call.resolve(call.args());
    if (call.command() == "fail") return call.reject("it failed: \"quoted\"");
    if (call.command() == "silent") return;  // drops the responder unanswered
    // The default json type sorts its keys and would give a, z. Passing the text through keeps z
    // before a, which the orderedKeys check depends on.
    if (call.command() == "ordered") return call.responder().resolve_json_text(R"({"z":1,"a":2})");
    if (call.command() == "badtext") return call.responder().resolve_json_text("{oops");
    if (call.command() != "report") return call.reject("unexpected " + call.command());
    // Answered before the checks, since the page awaits this call too; the arguments stay readable
    // through the invocation afterwards.
    call.resolve(nullptr);
    const json& r = call.args();
    CHECK(!r.contains("thrown"));
    CHECK_EQ(r.value("inlineRan", false), true);
    CHECK_EQ(r.value("platform", ""), std::string("linux"));
    CHECK_EQ(r.value("ownText", false), true);
    CHECK_EQ(r.value("ownType", ""), std::string("text/javascript"));
    CHECK_EQ(r.value("pageType", ""), std::string("text/html"));
    // The inline script's hash has joined script-src, and the other directives stand as they were.
    // The port wildcard is needed because the loopback server's port is part of the URLs fetched.
    CHECK_EQ(r.value("policy", ""), "default-src 'self'; script-src 'self' " +
                                        test::script_hash(kInline) +
                                        "; connect-src 'self' http://127.0.0.1:*");
    CHECK_EQ(r.value("missing", 0), 404);
    CHECK_EQ(r["echo"], json({{"value", {{"list", {1, "x", nullptr}}, {"text", tricky}}}}));
    CHECK_EQ(r["fail"], json({{"error", "it failed: \"quoted\""}}));
    CHECK_EQ(r["silent"], json({{"error", "command silent returned no answer"}}));
    CHECK_EQ(r["orderedKeys"], json({"z", "a"}));
    CHECK_EQ(r["badText"],
             json({{"error", "command badtext answered with text that is not JSON"}}));
    CHECK_EQ(r["ungranted"], json({{"error", "Command ungranted not allowed by ACL"}}));
    CHECK_EQ(r["noPlugin"], json({{"error", "plugin:nope|x is not available in this build"}}));
    CHECK_EQ(r["probe"], json({{"value", {{"pong", 2}, {"window", "main"}}}}));
    CHECK_EQ(r["probeOther"],
             json({{"error", "plugin:probe|other is not available in this build"}}));
    // A no-cors fetch from another origin that succeeds yields a response of type "opaque"; its
    // status and body stay hidden, so the type is what the page can report.
    CHECK_EQ(r.value("health", ""), std::string("opaque"));
    // Both fetches ask for /health on the same server, so a count of one shows that the refused
    // fetch was stopped before it got there.
    CHECK_EQ(server.hits("/health"), 1);
    CHECK_EQ(r.value("blocked", ""), std::string("refused"));
    CHECK_EQ(r.value("pwned", true), false);
    test::finish(call.app());
  });
  const json globals = {{"health", server.url("/health")},
                        {"blocked", server.url_on("localhost", "/health")},
                        {"tricky", tricky}};
  test::MainWindow main;
  main.configure = [&](trellis::WindowBuilder& window) {
    // The script sets window.TEST ahead of the page's own scripts, which read it. The JSON text
    // serves directly as a JavaScript literal, with dump escaping the quotes and the backslash.
    window.initialization_script("window.TEST = " + globals.dump() + ";");
  };
  return test::run_main_window(builder, std::move(context), main);
}

DISPLAY_CASE(remote_page) {
  // A remote page with a strict policy reports through its title: it has no grant to call back.
  const char* script = R"JS(
(async () => {
  const settle = (p) => p.then((v) => ({ value: v }), (e) => ({ error: e }));
  const invoke = window.__TRELLIS__.core.invoke;
  const r = { echo: await settle(invoke("echo", {})), probe: await settle(invoke("plugin:probe|ping", {})) };
  document.title = JSON.stringify(r);
})();
)JS";
  // The policy allows the page's own script file and, through default-src 'none', no connections,
  // so the title is a way out that needs no request.
  test::LoopbackServer server(
      {{"/",
        {"text/html",
         "<!doctype html><script src=\"/page.js\"></script>remote",
         {{"Content-Security-Policy", "default-src 'none'; script-src 'self'"}}}},
       {"/page.js", {"text/javascript", script, {}}}});
  // Both commands are granted, yet the grants hold for local pages only, so the errors expected
  // below come from where the page was loaded.
  auto context = test::make_context({}, {}, {"echo", "plugin:probe|ping"});
  trellis::Builder builder;
  builder.plugin(std::make_unique<ProbePlugin>());
  builder.command_handler([&](trellis::Invocation& call) {
    // A string literal is a non-null pointer, so its negation is false and this check fails
    // whenever it is reached, with the text shown as the reason.
    CHECK(!"a refused call reached the command handler");
    call.resolve(nullptr);
  });
  test::MainWindow main{trellis::WindowUrl::external(*whatwg::parse(server.url("/")))};
  main.built = [](const trellis::Window& window) {
    // The callback runs after this function has returned, so it takes its own copy of the app
    // handle instead of a reference to the window parameter.
    test_support::on_title_report(window, [app = window.app()](const json& r) {
      CHECK_EQ(r["echo"], json({{"error", "Command echo not allowed by ACL"}}));
      CHECK_EQ(r["probe"], json({{"error", "Command plugin:probe|ping not allowed by ACL"}}));
      test::finish(app);
    });
  };
  return test::run_main_window(builder, std::move(context), main);
}

DISPLAY_CASE(wrong_key) {
  // Standard error goes to a file, to count the bridge's lines.
  test_support::StderrCapture captured;

  // Posts straight to the message handler, because invoke would supply the right key. The wrong
  // key has the twenty characters of a real one, so its value and not its length is at fault. The
  // raw answer is an object with ok and error, not a rejected promise, and a normal call
  // afterwards shows that the bridge still works.
  const char* script = R"JS(
(async () => {
  const post = (m) => window.webkit.messageHandlers.trellis.postMessage(m);
  const r = {};
  r.wrong = await post({ cmd: "echo", args: {}, key: "AAAAAAAAAAAAAAAAAAAA" });
  r.wrongThen = await window.__TRELLIS__.core.invoke("echo", { ok: 1 });
  await window.__TRELLIS__.core.invoke("report", r);
})();
)JS";
  auto context = test::make_context(test::script_page(script), {}, {"echo", "report"});
  trellis::Builder builder;
  int calls = 0;
  builder.command_handler([&](trellis::Invocation& call) {
    // Counts whatever reaches the handler, before any branch: the good echo makes 1 and the report
    // 2, so a refused call let through would make 3.
    ++calls;
    if (call.command() == "echo") return call.resolve(call.args());
    call.resolve(nullptr);
    CHECK_EQ(call.args()["wrong"],
             json({{"ok", false}, {"error", "the call carries a wrong launch key"}}));
    CHECK_EQ(call.args()["wrongThen"], json({{"ok", 1}}));
    CHECK_EQ(calls, 2);  // the refused call reached no handler
    const std::string text = captured.take();
    // The captured text is written out again, so the test's log still shows it.
    std::fputs(text.c_str(), stderr);
    const int lines = test_support::count_of(text, "launch key");
    CHECK_EQ(lines, 1);
    // The line names the page that made the call, and the newline in the search text pins down
    // where it ends.
    CHECK(text.find("trellis: refused a command call with a wrong launch key from "
                    "trellis://localhost/index.html\n") != std::string::npos);
    test::finish(call.app());
  });
  return test::run_main_window(builder, std::move(context));
}

DISPLAY_CASE(unsendable_args) {
  // Every call is answered; one that is never answered shows as "pending" after three seconds.
  const char* script = R"JS(
(async () => {
  const invoke = window.__TRELLIS__.core.invoke;
  const settle = (p) => Promise.race([
    p.then((v) => ({ value: v }), (e) => ({ error: e })),
    new Promise((resolve) => setTimeout(() => resolve("pending"), 3000)),
  ]);
  const nest = (levels) => { let v = 1; for (let i = 0; i < levels; ++i) v = [v]; return v; };
  const cycle = { a: 1 };
  cycle.self = cycle;
  const r = {};
  r.fn = await settle(invoke("echo", { f() {} }));
  r.symbol = await settle(invoke("echo", { s: Symbol("x") }));
  r.bigint = await settle(invoke("echo", { n: 10n }));
  r.cycle = await settle(invoke("echo", cycle));
  // As text: the answer with the report around it would nest too deep.
  r.deepest = JSON.stringify(await settle(invoke("echo", { d: nest(99) })));
  r.tooDeep = await settle(invoke("echo", { d: nest(100) }));
  r.surrogates = await settle(invoke("echo", { text: "a\uD83Db", ["k\uDE00"]: "\uDE00\uD83D" }));
  r.pair = await settle(invoke("echo", { text: "\uD83D\uDE00" }));
  await invoke("report", r);
})().catch((e) => window.__TRELLIS__.core.invoke("report", { thrown: String(e) }));
)JS";
  auto context = test::make_context(test::script_page(script), {}, {"echo", "report"});
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    if (call.command() == "echo") return call.resolve(call.args());
    call.resolve(nullptr);
    const json& r = call.args();
    std::fprintf(stderr, "answers: %s\n", r.dump().c_str());
    // Builds the one form these errors share, so that each check states only what could not be
    // converted.
    const auto invalid = [](const std::string& what) {
      return json(
          {{"error", "invalid args for command `echo`: " + what + " cannot be turned into JSON"}});
    };
    CHECK(r["fn"] == invalid("a function"));
    CHECK(r["symbol"] == invalid("a Symbol"));
    CHECK(r["bigint"] == invalid("a BigInt"));
    CHECK(r["cycle"] == invalid("a cycle"));
    // Builds the same value as nest(99) in the page: 1 wrapped in 99 arrays. With the object
    // around it that makes exactly 100 levels, the deepest allowed, while nest(100) makes 101 and
    // is refused.
    json deepest = 1;
    for (int i = 0; i < 99; ++i) deepest = json::array({deepest});
    // The page sent this answer as a string, so it is parsed again before the comparison.
    CHECK(json::parse(r.value("deepest", "null")) == json({{"value", {{"d", deepest}}}}));
    CHECK(r["tooDeep"] == invalid("nesting deeper than 100 levels"));
    CHECK_EQ(r["surrogates"],
             json({{"value", {{"text", "a\uFFFDb"}, {"k\uFFFD", "\uFFFD\uFFFD"}}}}));
    // In the right order the two halves are one character, U+1F600, and must arrive whole.
    CHECK(r["pair"] == json({{"value", {{"text", "\U0001F600"}}}}));
    test::finish(call.app());
  });
  return test::run_main_window(builder, std::move(context));
}

DISPLAY_CASE(wrong_key_flood) {
  // A page that posts wrong keys without pause gets an answer to each, and one line a second.
  test_support::StderrCapture captured;

  // The posts are sent without waiting for one another, and Promise.all then needs an answer to
  // each, so a single unanswered call would keep the report from being sent.
  const char* script = R"JS(
(async () => {
  const post = (m) => window.webkit.messageHandlers.trellis.postMessage(m);
  const started = Date.now();
  const answers = [];
  for (let i = 0; i < 200; ++i) answers.push(post({ cmd: "echo", args: {}, key: "x" }));
  const refused = (await Promise.all(answers)).filter((a) => a.ok === false).length;
  await window.__TRELLIS__.core.invoke("report", { refused, ms: Date.now() - started });
})();
)JS";
  auto context = test::make_context(test::script_page(script), {}, {"echo", "report"});
  trellis::Builder builder;
  builder.command_handler([&](trellis::Invocation& call) {
    call.resolve(nullptr);
    // Limiting the log lines must not limit the answers: all 200 calls are refused one by one.
    CHECK_EQ(call.args().value("refused", 0), 200);
    const std::string text = captured.take();
    const int lines = test_support::count_of(text, "launch key");
    // One line for the first refusal, and at most one for each second that the flood took.
    const int seconds = call.args().value("ms", 0) / 1000;
    std::fprintf(stderr, "%d lines for 200 refusals in %d ms\n", lines, call.args().value("ms", 0));
    CHECK(lines >= 1);
    // The division above drops the part of a second, and the last 1 makes up for it: a flood of
    // 1500 ms gives seconds = 1 and allows three lines.
    CHECK(lines <= 1 + seconds + 1);
    test::finish(call.app());
  });
  return test::run_main_window(builder, std::move(context));
}

// Eight chains of calls run at once, each starting its next call when the last is answered, so
// some are still under way when the window changes pages. A call must be judged by the page that
// sent it, not by the one the window shows when it is handled. The fiftieth answer sets the title,
// which is the signal to navigate.
DISPLAY_CASE(call_judged_by_its_page) {
  // A remote page calls a command granted to local pages only, without pause, while the program
  // takes the window to the local page (a remote page cannot go there itself); the local page moves
  // within its document before it reports.
  const char* remote = R"JS(
const invoke = window.__TRELLIS__.core.invoke;
let answered = 0;
function call() {
  invoke("echo", {}).then(() => fetch("/allowed"), () => {}).finally(() => {
    if (++answered === 50) document.title = JSON.stringify({ leave: true });
    call();
  });
}
for (let n = 0; n < 8; ++n) call();
)JS";
  // pushState changes the address but keeps the document, so the report is sent under a path that
  // was never loaded and must still count as coming from a local page.
  const char* local = R"JS(
history.pushState({}, "", "/moved?x=1");
window.__TRELLIS__.core.invoke("report", { at: location.href });
)JS";
  test::LoopbackServer server(
      {{"/", {"text/html", "<!doctype html><script src=\"/page.js\"></script>", {}}},
       {"/page.js", {"text/javascript", remote, {}}}});
  auto context = test::make_context(test::script_page(local), {}, {"echo", "report"});
  trellis::Builder builder;
  int echoes = 0;
  builder.command_handler([&](trellis::Invocation& call) {
    if (call.command() == "echo") {
      ++echoes;
      return call.resolve(call.args());
    }
    call.resolve(nullptr);
    CHECK_EQ(call.args().value("at", ""), std::string("trellis://localhost/moved?x=1"));
    std::fprintf(stderr, "%d calls of the remote page allowed\n", echoes);
    // The two counts cover both ends: echoes would show a call that reached the handler, and a hit
    // on /allowed would show a success that reached the remote page, which fetches that path only
    // when invoke resolves.
    CHECK_EQ(echoes, 0);
    CHECK_EQ(server.hits("/allowed"), 0);
    test::finish(call.app());
  });
  test::MainWindow main{trellis::WindowUrl::external(*whatwg::parse(server.url("/")))};
  main.built = [](const trellis::Window& window) {
    // The window handle is captured by value, as the title changes long after this function has
    // returned. The page's counter equals 50 only once, so it asks for this navigation a single
    // time.
    test_support::on_title_report(window, [window](const json&) {
      CHECK(window.navigate(*whatwg::parse("trellis://localhost/index.html")).ok());
    });
  };
  return test::run_main_window(builder, std::move(context), main);
}
