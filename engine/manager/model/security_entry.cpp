#include "engine/manager/model/security_entry.h"

#include "engine/storage/files/file_header.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

// With the top bit set, no text of ASCII characters scrambles to a zero byte.
constexpr uint8_t PASSWORD_MASK = 0xA5;

bool NegatesPasswords(uint16_t format_number) { return format_number == OLDEST_FILE_FORMAT; }

std::string Scramble(std::string_view text, uint16_t format_number) {
  const bool negates = NegatesPasswords(format_number);
  std::string scrambled(text);
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    scrambled[i] = static_cast<char>(negates ? -text[i] : text[i] ^ next ^ PASSWORD_MASK);
  }
  return scrambled;
}

// Undoes the scramble from the end, where the following byte is known.
std::string Unscramble(std::string_view scrambled, uint16_t format_number) {
  const bool negates = NegatesPasswords(format_number);
  std::string text(scrambled);
  char next = '\0';
  for (size_t i = text.size(); i-- > 0;) {
    next = static_cast<char>(negates ? -text[i] : text[i] ^ next ^ PASSWORD_MASK);
    text[i] = next;
  }
  return text;
}

}  // namespace

const RecordLayout& SecurityEntry::Layout() {
  return LAYOUT<Field<'S', &SecurityEntry::kind>, Field<'N', &SecurityEntry::name, &NameKey::key>,
                Field<'b', &SecurityEntry::name, &NameKey::case_mask>,
                Field<'p', &SecurityEntry::password>, Field<'l', &SecurityEntry::membership>,
                Field<'l', &SecurityEntry::rights>, Field<'l', &SecurityEntry::group_bit>>;
}

bool SecurityEntry::Merge(PageStore&, PageStore&, const IndexRecord& other) {
  const auto& account = static_cast<const SecurityEntry&>(other);
  kind = account.kind;
  name.case_mask = account.name.case_mask;
  password = account.password;
  membership = account.membership;
  rights = account.rights;
  group_bit = account.group_bit;
  return true;
}

void SecurityEntry::SetPassword(std::string_view text, uint16_t format_number) {
  std::string scrambled = Scramble(text, format_number);
  if (text.size() > MAX_PASSWORD_LENGTH || scrambled.find('\0') != std::string::npos) {
    Throw(IMPOSSIBLE_ARGUMENT);
  }
  password = std::move(scrambled);
}

void SecurityEntry::CheckPassword(std::string_view text, uint16_t format_number) const {
  if (password.empty()) return;
  const bool negates = NegatesPasswords(format_number);
  const std::string expected = Unscramble(password, format_number);
  const size_t common = std::min(text.size(), expected.size());
  if (text.substr(0, common) != expected.substr(0, common)) {
    Raise(Message::LOGIN_FAILED, negates ? Site{709} : Site{725});
  }
  if (text.size() != expected.size()) {
    Raise(Message::LOGIN_FAILED, negates ? Site{715} : Site{731});
  }
}

}  // namespace kestrune::engine
