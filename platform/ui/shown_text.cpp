/*
 * Makes text fit for a terminal, first in its bytes and then in its line lengths.
 */
#include "platform/ui/shown_text.h"

#include <algorithm>

#include "platform/system/ascii.h"
#include "platform/system/code_page.h"

namespace kestrune::platform {

std::string ShownText(std::string_view text) {
  std::string shown = IsUtf8(text) ? std::string(text) : ToUtf8(text);
  std::ranges::replace_if(
      shown, [](unsigned char c) { return (c < ' ' && c != '\n') || c == '\x7F'; }, ' ');
  return shown;
}

std::vector<std::string> WrapText(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::string_view line = TakeUntil(text, '\n');
    while (line.size() > width) {
      // The search starts at index `width`, so a blank right after a full line counts. At width 5,
      // "abcde fg" gives "abcde" and "fg", and "ab cdefgh" gives "ab", "cdefg" and "h". `width`
      // must be at least 1.
      const size_t blank = line.rfind(' ', width);
      const bool one_word = blank == std::string_view::npos || blank == 0;
      lines.emplace_back(line.substr(0, one_word ? width : blank));
      line = Trim(line.substr(lines.back().size()));
    }
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace kestrune::platform
