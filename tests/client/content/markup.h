// Content as a short text, so that a test can show what it writes and what it expects to read.
//
//   #  heading toggle     |  paragraph break    /  line break       *  bold on or off
//   <t ... t>  field Title, and so <y for Year and <h for the highlighter
//   { ... }  note         (p ... }  popup       @name@  jump destination      %  object
//
// Reading adds [ ] for a hit, `( `) for an excerpt and $ for CONTENT_END.
#pragma once

#include <kbx.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune::test {

struct MarkupItems {
  uint32_t title, year, highlighter;
};

using MessageSink = std::function<void(int code, uintptr_t value1, uintptr_t value2)>;
void WriteMarkup(std::string_view markup, const MarkupItems& items, const MessageSink& write);

struct MarkupReader {
  static int OnMessage(void* reader, int code, uintptr_t value1, uintptr_t value2);

  MarkupItems items;
  std::string markup = {};
};

inline uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

template <typename Record>
const Record& At(uintptr_t value) {
  return *reinterpret_cast<const Record*>(value);
}

}  // namespace kestrune::test
