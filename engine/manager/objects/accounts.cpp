#include "engine/manager/objects/accounts.h"

#include "engine/manager/objects/security.h"

namespace kestrune::engine {

using namespace protocol;

SecurityEntry Accounts::Key(std::string_view name, uint16_t kind) const {
  SecurityEntry account(manager_.GetLanguage(), of_shadow_);
  account.kind = kind;
  account.name.Set(name);
  return account;
}

SecurityEntry Accounts::New(std::string_view name, uint16_t kind) const {
  const bool known_kind = kind == ACCOUNT_USER || kind == ACCOUNT_RIGHTS_GROUP;
  if (!known_kind || name.empty() || name.size() >= ACCOUNT_NAME_SIZE) Throw(IMPOSSIBLE_ARGUMENT);
  return Key(name, kind);
}

std::optional<SecurityEntry> Accounts::Find(std::string_view name, uint16_t kind) const {
  SecurityEntry account(manager_.GetLanguage(), of_shadow_);
  if (!FindSecurityEntry(manager_, name, kind, account)) return std::nullopt;
  return account;
}

SecurityEntry Accounts::Get(std::string_view name, uint16_t kind, Site site) const {
  const std::optional<SecurityEntry> account = Find(name, kind);
  if (!account) Raise(Message::NOT_FOUND, site);
  return *account;
}

std::vector<SecurityEntry> Accounts::List(uint16_t kind, RightsMaskMatcher::Mode mode,
                                          uint32_t mask) const {
  std::vector<SecurityEntry> accounts;
  RightsMaskMatcher matcher({manager_.GetLanguage(), "*", kind}, mode, mask,
                            [&](const SecurityEntry& account, int32_t) {
                              accounts.push_back(account);
                              return false;
                            });
  SecurityEntry start = Key("", kind);
  manager_.SeekAndStep(start, matcher, 0, true);
  return accounts;
}

std::vector<SecurityEntry> Accounts::GroupsWithBits(uint32_t bits) const {
  return List(ACCOUNT_RIGHTS_GROUP, RightsMaskMatcher::Mode::GROUP_BIT, bits);
}

std::vector<SecurityEntry> Accounts::GroupsOf(const SecurityEntry& user) const {
  return GroupsWithBits(user.membership);
}

std::vector<SecurityEntry> Accounts::MembersOf(const SecurityEntry& group) const {
  return List(ACCOUNT_USER, RightsMaskMatcher::Mode::MEMBERSHIP, group.group_bit);
}

// By key: every spelling that finds the account must count as its name.
bool Accounts::IsUser(const SecurityEntry& account, std::string_view name) const {
  return account.kind == ACCOUNT_USER && account.name.key == Key(name, ACCOUNT_USER).name.key;
}

Rights Accounts::CollectRights(const SecurityEntry& account) const {
  Rights rights{.own = account.rights};
  for (const SecurityEntry& group : GroupsOf(account)) rights.from_groups |= group.rights;
  return rights;
}

uint32_t Accounts::AllocateRightsBit() const {
  uint32_t taken = 0;
  for (const SecurityEntry& group : GroupsWithBits(UINT32_MAX)) taken |= group.group_bit;
  if (taken == UINT32_MAX) Raise(Message::TOO_MANY_RIGHTS_GROUPS, Site{550});
  return uint32_t{1} << std::countr_one(taken);
}

}  // namespace kestrune::engine
