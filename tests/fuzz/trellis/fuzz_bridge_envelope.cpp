// Reads arbitrary bytes as a command call's message, alone and as the arguments of an envelope
// with the right key, and checks that a call it reads is whole and that any text gives an answer
// that parses.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge_message.h"

namespace {

constexpr std::string_view kKey = "0123456789abcdefghij";

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void check_reading(const trellis::gtk::EnvelopeReading& reading) {
  if (!reading.call) return;
  check(!reading.call->cmd.empty(), "a call without a command");
  // What was read is valid UTF-8 all through: it must dump without replacing anything.
  (void)reading.call->args.dump();
  (void)nlohmann::json(reading.call->cmd).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_reading(trellis::gtk::read_envelope(input, kKey));

  const std::string message = R"({"cmd":"c","key":")" + std::string(kKey) +
                              R"(","url":"https://a.example/","args":)" + std::string(input) + "}";
  const auto reading = trellis::gtk::read_envelope(message, kKey);
  check_reading(reading);
  // Arguments that are JSON within the nesting limit are read, lone surrogates and all.
  const auto repaired =
      trellis::gtk::with_lone_surrogates_replaced(input, trellis::gtk::kMaxArgsDepth);
  // (The JSON reader takes a NUL byte for the end of its text: such arguments are left out.)
  if (repaired && input.find('\0') == std::string_view::npos && nlohmann::json::accept(*repaired)) {
    check(reading.call.has_value(), "JSON arguments were not read");
  }

  check(nlohmann::json::accept(trellis::gtk::answer_error(input)), "an error answer is not JSON");
  return 0;
}
