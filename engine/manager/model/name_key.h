#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/manager/language/language.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// A name as an index key: it sorts by the infobase's language and ignores case, and a mask beside
// it remembers the capitals.
class NameKey {
 public:
  static constexpr size_t MAX_LENGTH = 128;

  // Set and Get need a language, which must outlive the key.
  void Bind(const Language& language) { language_ = &language; }

  // A name beyond MAX_LENGTH is an impossible argument.
  void Set(std::string_view name);

  // The name as it was written.
  std::string Get() const;

  std::string key;
  Bytes case_mask;  // Bit i, low bit first: character i is a capital. It ends with its last bit.

 private:
  const Language* language_ = nullptr;
};

}  // namespace kestrune::engine
