#pragma once
// The page command set_server once its arguments are read: validate, save, then replace.

#include <functional>
#include <string>
#include <string_view>

#include "lib/app_state.h"
#include "settings/set_server_args.h"
#include "trellis/paths.h"
#include "trellis/result.h"

namespace quenlodar {

// Stores the record.
using SaveSettingsFn = std::function<trellis::Status(const Settings&)>;

// save_settings through `paths` (a copy is kept).
SaveSettingsFn settings_saver(trellis::PathResolver paths);

// Holds the settings lock from the reading of the stored record to the replacement. Answers the
// SettingsView of the new record as JSON, or, as the rejection's text, one of the custom-address
// messages or "Couldn't save the server: " and the save's error; on every failure the stored
// record stays.
trellis::Result<std::string> run_set_server(AppState& state, const SetServerArgs& args,
                                            std::string_view version, const SaveSettingsFn& save);

}  // namespace quenlodar
