// The requests on accounts and their rights, and the lookup of accounts that other requests use.
#pragma once

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/security_entry.h"

namespace kestrune::engine {

void feGetRights(VirezuduManager& manager, protocol::GetRightsBlock& block);
void feSetRights(VirezuduManager& manager, protocol::AccountRightsBlock& block);
void feRemoveAccount(VirezuduManager& manager, protocol::RemoveAccountBlock& block);
void feEnumAccounts(VirezuduManager& manager, protocol::EnumAccountsBlock& block);
void feAddAccount(VirezuduManager& manager, protocol::AccountRightsBlock& block);
void feRenameAccount(VirezuduManager& manager, protocol::RenameAccountBlock& block);
void feAddRightsGroupMember(VirezuduManager& manager, protocol::MembershipBlock& block);
void feRemoveRightsGroupMember(VirezuduManager& manager, protocol::MembershipBlock& block);
void feEnumMemberships(VirezuduManager& manager, protocol::EnumMembershipsBlock& block);
void feSetPassword(VirezuduManager& manager, protocol::PasswordBlock& block);
void feLogIn(VirezuduManager& manager, protocol::PasswordBlock& block);

// `entry` is bound to the language, and says whether the account is the shadow's.
bool FindSecurityEntry(const VirezuduManager& manager, std::string_view name, uint16_t kind,
                       SecurityEntry& entry);

}  // namespace kestrune::engine
