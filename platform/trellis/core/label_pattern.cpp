#include "trellis/authority.h"

namespace trellis {

// Greedy wildcard match with one backtrack point: on a mismatch the last '*' takes one more byte.
bool LabelPattern::matches(std::string_view label) const {
  std::string_view pattern = pattern_;
  std::size_t p = 0, l = 0;
  std::size_t star = std::string_view::npos, star_label = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_label = l;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++star_label;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace trellis
