#pragma once

#include <string>

#include "gateway/resources/texts.h"
#include "platform/ui/message_box.h"

namespace kestrune::gateway {

// From the main thread only. Without a terminal the text goes to standard error.
inline void ShowErrorBox(const std::string& text) {
  constexpr size_t MAX_SIZE = 1023;
  platform::ShowMessageBox(texts::ERROR_CAPTION, text.substr(0, MAX_SIZE));
}

}  // namespace kestrune::gateway
