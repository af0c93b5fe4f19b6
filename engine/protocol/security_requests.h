// Requests about the accounts of an infobase: its users and rights groups.
#pragma once

#include "engine/protocol/method_block.h"

namespace kestrune::protocol {

// Account kinds.
constexpr uint16_t ACCOUNT_RIGHTS_GROUP = 1;
constexpr uint16_t ACCOUNT_USER = 2;

constexpr uint32_t ALL_RIGHTS = 0xFFFFFFFF;

// Room for the name of an account, or for a password, with its NUL.
constexpr size_t ACCOUNT_NAME_SIZE = 28;

using AccountCallback = int16_t (*)(const char* name, uint16_t always_one, uint16_t index,
                                    void* user_value);

// FE_GET_RIGHTS
struct [[gnu::packed]] GetRightsBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t kind = ACCOUNT_USER;
  uint32_t own_rights = 0;    // Out.
  uint32_t group_rights = 0;  // Out.
};
static_assert(HasArguments<GetRightsBlock>(10, 1));

// FE_SET_RIGHTS and FE_ADD_ACCOUNT
struct [[gnu::packed]] AccountRightsBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t kind = ACCOUNT_USER;
  uint32_t rights = 0;
};
static_assert(HasArguments<AccountRightsBlock>(6, 1));

// FE_REMOVE_ACCOUNT
struct [[gnu::packed]] RemoveAccountBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t kind = ACCOUNT_USER;
};
static_assert(HasArguments<RemoveAccountBlock>(2, 1));

// FE_ENUM_ACCOUNTS
struct [[gnu::packed]] EnumAccountsBlock {
  MethodBlock header = {};
  const char* start = nullptr;
  uint16_t kind = ACCOUNT_USER;
  const char* pattern = nullptr;
  int16_t steps = 0;
  uint32_t forward = 1;
  AccountCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumAccountsBlock>(8, 4));

// FE_RENAME_ACCOUNT
struct [[gnu::packed]] RenameAccountBlock {
  MethodBlock header = {};
  const char* old_name = nullptr;
  uint16_t kind = ACCOUNT_USER;
  const char* new_name = nullptr;
};
static_assert(HasArguments<RenameAccountBlock>(2, 2));

// FE_ADD_RIGHTS_GROUP_MEMBER and FE_REMOVE_RIGHTS_GROUP_MEMBER
struct [[gnu::packed]] MembershipBlock {
  MethodBlock header = {};
  const char* user_name = nullptr;
  const char* group_name = nullptr;
};
static_assert(HasArguments<MembershipBlock>(0, 2));

// FE_ENUM_MEMBERSHIPS: the members of a rights group, or the groups of a user
struct [[gnu::packed]] EnumMembershipsBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t kind = ACCOUNT_USER;
  AccountCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumMembershipsBlock>(2, 3));

// FE_SET_PASSWORD and FE_LOG_IN
struct [[gnu::packed]] PasswordBlock {
  MethodBlock header = {};
  const char* user_name = nullptr;
  const char* password = nullptr;
};
static_assert(HasArguments<PasswordBlock>(0, 2));

}  // namespace kestrune::protocol
