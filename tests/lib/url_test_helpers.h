/*
 * Turns text into a parsed URL for tests; unparsable text fails the test but still yields a URL,
 * about:invalid.
 */
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "whatwg/url.h"

namespace quenlodar::testing {

inline whatwg::Url url(std::string_view text) {
  auto parsed = whatwg::parse(text);
  if (!parsed) {
    ADD_FAILURE() << "does not parse: " << text;
    return *whatwg::parse("about:invalid");
  }
  return std::move(*parsed);
}

}  // namespace quenlodar::testing
