// Logging in, and the administration of users and rights groups.
//
// Three users are special. The Owner cannot lose rights, name or existence. Guest stands in for
// unknown names, and has no password. A master's Shadow account limits everybody in its shadows.
#include "engine/manager/objects/security.h"

#include "engine/manager/model/key_matchers.h"
#include "engine/manager/objects/accounts.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

// An empty name is an impossible argument, and `line` tells the trace which request refused it.
std::string_view RequiredName(const char* name, unsigned line) {
  if (TextArgument(name).empty()) ThrowTraced("imsecrty", line, IMPOSSIBLE_ARGUMENT);
  return name;
}

// The user with this name, or else the Guest, which the block's status then tells.
SecurityEntry UserOrGuest(VirezuduManager& manager, std::string_view name, MethodBlock& block,
                          Site site) {
  const Accounts accounts(manager);
  if (const auto user = accounts.Find(name, ACCOUNT_USER)) return *user;

  const TextModel& names = manager.GetTextModel();
  // The Shadow account's name must not fall back to the Guest like other unknown names. Where
  // there is no such account, the answer is that it was not found.
  if (manager.GetLanguage().CompareNoCase(name, names.ShadowName()) == 0)
    Raise(Message::NOT_FOUND, site);
  SecurityEntry guest = accounts.Get(names.GuestName(), ACCOUNT_USER, site);
  block.status = FE_STATUS_GUEST_ACCESS;
  return guest;
}

Rights EffectiveRights(VirezuduManager& manager, const SecurityEntry& account) {
  const Rights rights = Accounts(manager).CollectRights(account);
  if (!manager.IsShadow()) return rights;

  const Accounts master = Accounts::OfMaster(manager);
  const SecurityEntry shadow =
      master.Get(manager.GetTextModel().ShadowName(), ACCOUNT_USER, Site{126});
  // In a shadow a right counts only if the master's Shadow account has it too, whether itself or
  // through a group. With own rights 0110, group rights 1000 and a limit of 1010, the result is
  // 0010 and 1000.
  const uint32_t limit = master.CollectRights(shadow).All();
  return {rights.own & limit, rights.from_groups & limit};
}

bool IsOwner(VirezuduManager& manager, const SecurityEntry& account) {
  return Accounts(manager).IsUser(account, manager.GetTextModel().OwnerName());
}

// Lets the Owner, a user with all rights and the user `also_allowed` change the accounts, one
// connection at a time.
Accounts ClaimAccounts(VirezuduManager& manager,
                       std::optional<std::string_view> also_allowed = {}) {
  // The claim precedes the refresh, so the checks below and the caller's change rest on accounts
  // that no other connection is changing in the meantime.
  manager.ClaimSecurityName("SECURITY");
  manager.RefreshLayerCaches();

  const Accounts accounts(manager);
  const std::optional<SecurityEntry> user = accounts.Find(manager.UserName(), ACCOUNT_USER);
  // The Owner and the extra user pass before any rights are worked out, so the limit of a master's
  // Shadow account does not stop them. A logged-in user whose account no longer exists is refused.
  if (user && (IsOwner(manager, *user) || (also_allowed && accounts.IsUser(*user, *also_allowed)) ||
               EffectiveRights(manager, *user).All() == ALL_RIGHTS)) {
    return accounts;
  }
  Raise(Message::ACCOUNT_REFUSED, Site{471});
}

// True to end the walk.
template <typename Block>
bool Report(const Block& block, const SecurityEntry& account, int32_t index) {
  // Without a callback the walk ends at the first account.
  return !block.callback || block.callback(account.name.Get().c_str(), 1,
                                           static_cast<uint16_t>(index), block.user_value) != 0;
}

}  // namespace

bool FindSecurityEntry(const VirezuduManager& manager, std::string_view name, uint16_t kind,
                       SecurityEntry& entry) {
  // A name too long for the key cannot belong to an account, so it counts as not found.
  if (name.size() > NameKey::MAX_LENGTH) return false;
  // Kind and name are looked up together, so a user and a group may share a name.
  entry.kind = kind;
  entry.name.Set(name);
  return manager.FindEntry(entry);
}

void feLogIn(VirezuduManager& manager, PasswordBlock& block) {
  const SecurityEntry user =
      UserOrGuest(manager, RequiredName(block.user_name, 438), block.header, Site{452});
  // UserOrGuest sets this status only when the Guest stands in for an unknown name. The password
  // from the block is then ignored.
  const bool as_guest = block.header.status == FE_STATUS_GUEST_ACCESS;
  // Passwords are compared in lower case. feSetPassword folds them the same way, and the two must
  // stay alike or stored passwords would no longer match.
  user.CheckPassword(as_guest ? "" : manager.GetLanguage().ToLower(TextArgument(block.password)),
                     manager.FormatNumber());
  // Without a Shadow account in the master, nobody can log in to the shadow, whatever their own
  // account says.
  if (manager.IsShadow() &&
      !Accounts::OfMaster(manager).Find(manager.GetTextModel().ShadowName(), ACCOUNT_USER)) {
    Raise(Message::ACCOUNT_REFUSED, Site{471});
  }
  // The connection is named as the caller typed it, while the user name is that of the account
  // found. An unknown name thus stays visible on the connection although the user is the Guest.
  if (manager.HasWriteAccess()) manager.WritableStore().SetConnectionName(block.user_name);
  // Set last, so a refused login leaves the previous user name in force.
  manager.SetUserName(user.name.Get());
}

void feGetRights(VirezuduManager& manager, GetRightsBlock& block) {
  // Cleared first, so that a request that fails reports no rights.
  block.own_rights = block.group_rights = 0;
  const std::string_view name = RequiredName(block.name, 80);
  const Rights rights = EffectiveRights(
      manager, block.kind == ACCOUNT_USER ? UserOrGuest(manager, name, block.header, Site{95})
                                          : Accounts(manager).Get(name, block.kind, Site{104}));
  block.own_rights = rights.own;
  block.group_rights = rights.from_groups;
}

void feSetRights(VirezuduManager& manager, AccountRightsBlock& block) {
  SecurityEntry account =
      ClaimAccounts(manager).Get(TextArgument(block.name), block.kind, Site{173});
  if (IsOwner(manager, account)) Raise(Message::OWNER_CANNOT_CHANGE, Site{178});
  account.rights = block.rights;
  manager.WriteEntry(account);
}

void feAddAccount(VirezuduManager& manager, AccountRightsBlock& block) {
  const Accounts accounts = ClaimAccounts(manager);
  SecurityEntry account = accounts.New(TextArgument(block.name), block.kind);
  // Checked after the claim, so no other connection can add the same account between this test and
  // the write.
  if (accounts.Find(block.name, block.kind)) Raise(Message::ALREADY_EXISTS, Site{299});
  account.rights = block.rights;
  // A group is known by one bit in its members' membership masks, so it needs a bit of its own
  // before it is written. A user gets none.
  if (block.kind == ACCOUNT_RIGHTS_GROUP) account.group_bit = accounts.AllocateRightsBit();
  manager.WriteEntry(account);
}

void feRemoveAccount(VirezuduManager& manager, RemoveAccountBlock& block) {
  const Accounts accounts = ClaimAccounts(manager);
  SecurityEntry account = accounts.Get(TextArgument(block.name), block.kind, Site{200});
  if (IsOwner(manager, account)) Raise(Message::OWNER_CANNOT_BE_REMOVED, Site{205});
  // The group's bit is cleared in every member before the group goes: membership 0101 without bit
  // 0100 becomes 0001. Otherwise these users would belong to any later group that was given the
  // same bit.
  for (SecurityEntry& user : accounts.MembersOf(account)) {
    user.membership &= ~account.group_bit;
    manager.WriteEntry(user);
  }
  manager.RemoveEntry(account);
}

void feRenameAccount(VirezuduManager& manager, RenameAccountBlock& block) {
  const Accounts accounts = ClaimAccounts(manager);
  SecurityEntry account = accounts.Get(TextArgument(block.old_name), block.kind, Site{325});
  // The copy keeps the rights, the membership and the password; only the name is replaced.
  SecurityEntry renamed = account;
  renamed.name = accounts.New(TextArgument(block.new_name), block.kind).name;
  if (accounts.Find(block.new_name, block.kind)) Raise(Message::ALREADY_EXISTS, Site{330});
  if (IsOwner(manager, account)) Raise(Message::OWNER_CANNOT_CHANGE, Site{335});
  // The name is part of the key, so a rename removes the old entry and writes a new one. All
  // refusals come before this, so none leaves the account half renamed.
  manager.RemoveEntry(account);
  manager.WriteEntry(renamed);
}

void feAddRightsGroupMember(VirezuduManager& manager, MembershipBlock& block) {
  const Accounts accounts = ClaimAccounts(manager);
  SecurityEntry user = accounts.Get(TextArgument(block.user_name), ACCOUNT_USER, Site{362});
  const uint32_t bit =
      accounts.Get(TextArgument(block.group_name), ACCOUNT_RIGHTS_GROUP, Site{362}).group_bit;
  // Adding a member twice is an error, whereas removing a user who is not a member changes nothing
  // and raises none.
  if (user.membership & bit) Raise(Message::ALREADY_EXISTS, Site{367});
  user.membership |= bit;
  manager.WriteEntry(user);
}

void feRemoveRightsGroupMember(VirezuduManager& manager, MembershipBlock& block) {
  const Accounts accounts = ClaimAccounts(manager);
  SecurityEntry user = accounts.Get(TextArgument(block.user_name), ACCOUNT_USER, Site{393});
  user.membership &=
      ~accounts.Get(TextArgument(block.group_name), ACCOUNT_RIGHTS_GROUP, Site{393}).group_bit;
  manager.WriteEntry(user);
}

void feSetPassword(VirezuduManager& manager, PasswordBlock& block) {
  const std::string_view name = TextArgument(block.user_name);
  // Passing the name lets users change their own password without having all rights.
  const Accounts accounts = ClaimAccounts(manager, name);
  SecurityEntry user = accounts.Get(name, ACCOUNT_USER, Site{488});
  // The Guest is refused whoever asks, even the Owner.
  if (accounts.IsUser(user, manager.GetTextModel().GuestName()))
    Raise(Message::GUEST_TAKES_NO_PASSWORD, Site{493});
  user.SetPassword(manager.GetLanguage().ToLower(TextArgument(block.password)),
                   manager.FormatNumber());
  manager.WriteEntry(user);
}

void feEnumAccounts(VirezuduManager& manager, EnumAccountsBlock& block) {
  RightsMaskMatcher matcher(
      {manager.GetLanguage(), TextArgument(block.pattern), block.kind},
      RightsMaskMatcher::Mode::MEMBERSHIP, RightsMaskMatcher::EVERY_ACCOUNT,
      [&](SecurityEntry& account, int32_t index) { return Report(block, account, index); });
  SecurityEntry start(manager.GetLanguage(), manager.IsShadow());
  start.kind = block.kind;
  start.name.key = matcher.Pattern().StartKey(block.start);
  block.steps = manager.Enumerate(start, matcher, block.steps, block.forward != 0);
}

void feEnumMemberships(VirezuduManager& manager, EnumMembershipsBlock& block) {
  const Accounts accounts(manager);
  const SecurityEntry account = accounts.Get(TextArgument(block.name), block.kind, Site{412});
  // The index counts the reported accounts from 0, in the order of the list.
  int32_t index = 0;
  for (const SecurityEntry& other :
       block.kind == ACCOUNT_USER ? accounts.GroupsOf(account) : accounts.MembersOf(account)) {
    if (Report(block, other, index++)) return;
  }
}

}  // namespace kestrune::engine
