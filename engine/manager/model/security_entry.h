#pragma once

#include <string>
#include <string_view>

#include "engine/manager/model/name_key.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

// An account: a user or a rights group.
class SecurityEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 7;
  static constexpr uint16_t SHADOW_TYPE_ID = 26;
  static constexpr size_t MAX_PASSWORD_LENGTH = 27;

  SecurityEntry() : IndexRecord(Layout()) {}
  SecurityEntry(const Language& language, bool shadow) : IndexRecord(Layout()), of_shadow(shadow) {
    Bind(language);
  }
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return of_shadow ? SHADOW_TYPE_ID : TYPE_ID; }
  void Bind(const Language& language) override { name.Bind(language); }
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override;

  // The caller folds `text` to lower case. The scramble is that of the infobase's format number. A
  // password that is too long, or whose scrambled form would hold a zero byte and so be cut short,
  // is an impossible argument.
  void SetPassword(std::string_view text, uint16_t format_number);

  // Raises "login failed" unless `text` is the password or the account has none.
  void CheckPassword(std::string_view text, uint16_t format_number) const;

  // Not stored: it chooses the tree, so that a shadow has accounts beside those of its master.
  bool of_shadow = false;

  uint16_t kind = 0;  // One of protocol::ACCOUNT_*.
  NameKey name;
  std::string password;     // Scrambled.
  uint32_t membership = 0;  // Of a user: the bits of its rights groups.
  uint32_t rights = 0;
  uint32_t group_bit = 0;  // Of a rights group.
};

}  // namespace kestrune::engine
