// The deep-link plugin: the desktop entry for a program whose path needs quoting, the desktop
// tools it runs, the start-up link and a handed-over command line.

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

#include <thread>

#include "app_harness.h"
#include "trellis/deep_link.h"
#include "trellis/glib_holders.h"

using nlohmann::json;

namespace {

// A stand-in desktop tool that records its arguments, one a line.
void write_recording_tool(const std::filesystem::path& bin, const std::string& name) {
  test::write_file(bin / name,
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.log\"\n",
                   0755);
}

}  // namespace

DISPLAY_CHILD(deep_link_child) {
  auto context = test::make_context({}, {}, {});
  context.config.plugin_settings = {{"deep-link", {{"desktop", {{"schemes", {"quenlodar"}}}}}}};
  trellis::Builder builder;
  builder.plugin(trellis::deep_link_plugin());
  builder.setup([](trellis::App& app) -> trellis::Status {
    auto& links = app.state<trellis::DeepLink>();
    CHECK(links.schemes() == std::vector<std::string>{"quenlodar"});
    auto registered = links.register_scheme("quenlodar");
    CHECK(registered.ok());
    if (!registered) std::fprintf(stderr, "%s\n", registered.error().message.c_str());
    CHECK(links.register_scheme("quenlodar").ok());  // brought up to date, not duplicated
    CHECK(!links.register_scheme("bad scheme\nExec=x").ok());

    auto start = links.current_links();
    CHECK(start.has_value() && start->size() == 1);
    if (start && start->size() == 1) {
      CHECK_EQ((*start)[0].href(), std::string("quenlodar://chat/room/5"));
    }

    std::vector<std::string> payloads;
    const auto caller = std::this_thread::get_id();
    auto id = app.listen(trellis::kDeepLinkEvent, [&](const trellis::Event& event) {
      CHECK(std::this_thread::get_id() == caller);
      payloads.push_back(event.payload);
    });
    CHECK(id.ok());
    links.handle_cli({"prog"});
    links.handle_cli({"prog", "quenlodar://a", "quenlodar://b"});
    links.handle_cli({"prog", "other://x/y"});
    links.handle_cli({"prog", "not a url"});
    links.handle_cli({"prog", "QUENLODAR://x/y?z=1"});
    CHECK(payloads == std::vector<std::string>{"[\"quenlodar://x/y?z=1\"]"});
    auto now = links.current_links();
    CHECK(now && now->size() == 1 && (*now)[0].href() == "quenlodar://x/y?z=1");
    test::finish(app);
    return {};
  });
  return test::run_app(builder, std::move(context));
}

DISPLAY_CASE(deep_link_entry) {
  // The program lives at a path with spaces and a dollar sign. (A '%' is covered by the unit test:
  // GLib's reader checks the program before it expands "%%", so it would not find it.)
  const auto dir = test::scratch() / "apps $HOME";
  const auto program = dir / "trellis test";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program);
  const auto bin = test::scratch() / "bin";
  write_recording_tool(bin, "update-desktop-database");
  write_recording_tool(bin, "xdg-mime");
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");

  auto child = test::run_child("deep_link_child", {"quenlodar://chat/room/5"}, {{"PATH", path}},
                               program.string());
  CHECK(child.exited);
  CHECK_EQ(child.status, 0);

  const auto applications = test::scratch() / "data" / "applications";
  const auto entry = applications / "trellis test-handler.desktop";
  const std::string expected =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Trellis Test\n"
      "Exec=\"" +
      test::scratch().string() +
      "/apps \\\\$HOME/trellis test\" %u\n"
      "MimeType=x-scheme-handler/quenlodar;\n"
      "NoDisplay=true\n";
  CHECK_EQ(test::read_file(entry), expected);

  // GLib loads the entry (its loader finds the program of the Exec line), and the quoted
  // argument reads back as the program's path.
  const trellis::glib::Owned<GDesktopAppInfo> info(
      g_desktop_app_info_new_from_filename(entry.c_str()));
  CHECK(info != nullptr);
  const trellis::glib::OwnedKeyFile keys(g_key_file_new());
  g_key_file_load_from_file(keys.get(), entry.c_str(), G_KEY_FILE_NONE, nullptr);
  const trellis::glib::OwnedChars exec(
      g_key_file_get_string(keys.get(), "Desktop Entry", "Exec", nullptr));
  gint argc = 0;
  trellis::glib::OwnedStrv argv;
  CHECK(exec != nullptr && g_shell_parse_argv(exec.get(), &argc, argv.out(), nullptr));
  if (argv != nullptr) {
    CHECK_EQ(argc, 2);
    CHECK_EQ(std::string(argv.get()[0]), program.string());
    CHECK_EQ(std::string(argv.get()[1]), std::string("%u"));
  }

  // Each registration ran the tools, without a shell, with these arguments.
  const std::string folder = applications.string() + "\n";
  CHECK_EQ(test::read_file(bin / "update-desktop-database.log"), folder + folder);
  const std::string mime = "default\ntrellis test-handler.desktop\nx-scheme-handler/quenlodar\n";
  CHECK_EQ(test::read_file(bin / "xdg-mime.log"), mime + mime);
  return 0;
}
