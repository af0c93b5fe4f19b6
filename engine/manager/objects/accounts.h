// The accounts of one file, read and written through a manager's layers. A shadow has accounts of
// its own, beside those of its master.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/security_entry.h"

namespace kestrune::engine {

struct Rights {
  uint32_t All() const { return own | from_groups; }

  uint32_t own = 0;
  uint32_t from_groups = 0;
};

class Accounts {
 public:
  // Those of the file that the manager writes to.
  explicit Accounts(VirezuduManager& manager) : Accounts(manager, manager.IsShadow()) {}
  static Accounts OfMaster(VirezuduManager& manager) { return {manager, false}; }

  // An account that is not stored yet. Throws "impossible argument" for an empty or too long name.
  SecurityEntry New(std::string_view name, uint16_t kind) const;

  std::optional<SecurityEntry> Find(std::string_view name, uint16_t kind) const;
  // Raises "not found" at `site`.
  SecurityEntry Get(std::string_view name, uint16_t kind, Site site) const;
  // In the order of their names. A rights group is in no group, and a user has no members.
  std::vector<SecurityEntry> GroupsOf(const SecurityEntry& user) const;
  std::vector<SecurityEntry> MembersOf(const SecurityEntry& group) const;

  // Whether `account` is the user with this name.
  bool IsUser(const SecurityEntry& account, std::string_view name) const;

  Rights CollectRights(const SecurityEntry& account) const;

  // The lowest bit that no rights group owns. Raises "too many rights groups".
  uint32_t AllocateRightsBit() const;

 private:
  Accounts(VirezuduManager& manager, bool of_shadow) : manager_(manager), of_shadow_(of_shadow) {}

  SecurityEntry Key(std::string_view name, uint16_t kind) const;
  std::vector<SecurityEntry> List(uint16_t kind, RightsMaskMatcher::Mode mode, uint32_t mask) const;
  std::vector<SecurityEntry> GroupsWithBits(uint32_t bits) const;

  VirezuduManager& manager_;
  bool of_shadow_;
};

}  // namespace kestrune::engine
