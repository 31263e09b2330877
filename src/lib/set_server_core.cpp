/*
 * Changes the chosen server as one step. The lambda given to replace_settings validates, saves and
 * only then answers the new record, so the record in memory changes only after a successful save.
 * Errors travel through the captured failure, because an empty optional cannot carry a reason.
 */
#include "lib/set_server_core.h"

#include "settings/custom_url.h"
#include "settings/settings_file.h"
#include "settings/settings_view.h"

namespace quenlodar {

SaveSettingsFn settings_saver(trellis::PathResolver paths) {
  return [paths = std::move(paths)](const Settings& settings) {
    return save_settings(paths, settings);
  };
}

trellis::Result<std::string> run_set_server(AppState& state, const SetServerArgs& args,
                                            std::string_view version, const SaveSettingsFn& save) {
  trellis::Error failure;
  const auto stored =
      state.replace_settings([&](const Settings& current) -> std::optional<Settings> {
        // The stored custom address is carried over, so it survives a switch to another preset.
        Settings next{args.server, current.customUrl};
        if (args.server == ServerPreset::Custom) {
          // A missing address is handed on as an empty one, and normalize_custom_url decides the
          // answer.
          auto origin = normalize_custom_url(args.customUrl.value_or(""));
          if (!origin.ok()) {
            failure = origin.error();
            return std::nullopt;
          }
          next.customUrl = std::move(origin).value();
        }
        if (trellis::Status saved = save(next); !saved) {
          failure = trellis::Error{"Couldn't save the server: " + saved.error().text()};
          return std::nullopt;
        }
        return next;
      });
  // Both paths that answer no record have set failure first.
  if (!stored) return failure;
  return write_settings_view(settings_view(*stored, version));
}

}  // namespace quenlodar
