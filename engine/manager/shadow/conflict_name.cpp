/*
 * Makes names unique by a counted suffix: ChooseFreeName steps through NextConflictName until its
 * caller's test finds the name free.
 */
#include "engine/manager/shadow/conflict_name.h"

#include <string_view>

#include "engine/protocol/method_block.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

constexpr std::string_view FIRST_SUFFIX = "_sdw00000";
constexpr size_t DIGITS = 5;
constexpr std::string_view SUFFIX_LEAD = FIRST_SUFFIX.substr(0, FIRST_SUFFIX.size() - DIGITS);
constexpr size_t MAX_STEM = protocol::NAME_SIZE - 1 - FIRST_SUFFIX.size();

bool HasSuffix(std::string_view name) {
  return name.size() >= FIRST_SUFFIX.size() &&
         name.substr(name.size() - FIRST_SUFFIX.size()).starts_with(SUFFIX_LEAD);
}

}  // namespace

bool NextConflictName(std::string& name) {
  if (!HasSuffix(name)) {
    name = name.substr(0, MAX_STEM).append(FIRST_SUFFIX);
    return true;
  }
  // Counts from the last digit with a carry: 00199 becomes 00200, and 99999 becomes 00000 with
  // false returned.
  for (auto digit = name.rbegin(); digit != name.rbegin() + DIGITS; ++digit) {
    if (static_cast<unsigned char>(*digit) < '9') {
      ++*digit;
      return true;
    }
    *digit = '0';
  }
  return false;
}

void ChooseFreeName(std::string& name, const std::function<bool()>& is_taken) {
  int rounds = 0;  // The first may have begun in the middle.
  // The name is changed before the first test, so callers call this only once they know that the
  // name is taken. 00000 is tested as well after a wrap.
  do {
    if (!NextConflictName(name) && ++rounds == 2) RaiseEngineError(Message::ALREADY_EXISTS);
  } while (is_taken());
}

}  // namespace kestrune::engine
