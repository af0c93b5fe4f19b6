#include "engine/manager/model/name_key.h"

#include <climits>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

void NameKey::Set(std::string_view name) {
  if (name.size() > MAX_LENGTH) Throw(IMPOSSIBLE_ARGUMENT);
  key = language_->NormaliseWord(name);
  case_mask.clear();
  for (size_t i = 0; i < name.size(); ++i) {
    const auto character = static_cast<uint8_t>(name[i]);
    if (language_->Lower(character) == character) continue;
    case_mask.resize(i / CHAR_BIT + 1);
    case_mask.back() |= 1 << i % CHAR_BIT;
  }
}

std::string NameKey::Get() const {
  std::string name = language_->WordOfKey(key);
  for (size_t i = 0; i < name.size() && i / CHAR_BIT < case_mask.size(); ++i) {
    if (case_mask[i / CHAR_BIT] & 1 << i % CHAR_BIT) {
      name[i] = static_cast<char>(language_->Upper(static_cast<uint8_t>(name[i])));
    }
  }
  return name;
}

}  // namespace kestrune::engine
