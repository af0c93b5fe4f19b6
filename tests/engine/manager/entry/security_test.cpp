/*
 * Tests the accounts, passwords, rights and rights groups of an infobase. The helpers that return
 * a status serve the cases where a refusal may be expected, while Names joins what an enumeration
 * reports into one string, with a space after each name. The connection starts with the right to
 * administer accounts, and LogIn changes the user of that same connection. A test that has logged
 * in as somebody else therefore logs in as the owner again before it goes on with administration.
 */
#include <gtest/gtest.h>

#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// Serves the enumerations of both accounts and memberships, whose callbacks share this signature.
// Returning zero lets them continue.
int16_t NoteName(const char* name, uint16_t, uint16_t, void* list) {
  *static_cast<std::string*>(list) += std::string(name) + " ";
  return 0;
}

class Security : public testing::Test {
 protected:
  // Leaves the kind at its default, which stands for a user; AddGroup names the other kind.
  void AddUser(const char* name, uint32_t rights) {
    Send(book_, FE_ADD_ACCOUNT, AccountRightsBlock{.name = name, .rights = rights});
  }
  int16_t AddGroup(const std::string& name, uint32_t rights) {
    return Attempt(
        book_, FE_ADD_ACCOUNT,
        AccountRightsBlock{.name = name.c_str(), .kind = ACCOUNT_RIGHTS_GROUP, .rights = rights});
  }
  int16_t Join(const char* user, const char* group) {
    return Attempt(book_, FE_ADD_RIGHTS_GROUP_MEMBER,
                   MembershipBlock{.user_name = user, .group_name = group});
  }
  int16_t SetPassword(const char* user, const std::string& password) {
    return Attempt(book_, FE_SET_PASSWORD,
                   PasswordBlock{.user_name = user, .password = password.c_str()});
  }
  int16_t LogIn(const char* user, const char* password) {
    return Attempt(book_, FE_LOG_IN, PasswordBlock{.user_name = user, .password = password});
  }
  uint32_t GroupRights(const char* user) {
    return Send(book_, FE_GET_RIGHTS, GetRightsBlock{.name = user}).group_rights;
  }

  // Works for any block with these two fields. The block is a copy, so the caller's keeps its own
  // callback, and the string only has to live until the request returns.
  template <typename Block>
  std::string Names(MethodCode code, Block block) {
    std::string names;
    block.callback = NoteName;
    block.user_value = &names;
    Send(book_, code, block);
    return names;
  }

  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
};

TEST_F(Security, ChecksPasswordsWithoutRegardToCase) {
  AddUser("Ann", 1);
  EXPECT_EQ(SetPassword("ann", "OpenSesame"), FE_OK);
  // None of the three refusals below may disturb the password set above, which still has to work
  // after the commit.
  EXPECT_EQ(SetPassword("Ann", std::string(28, 'p')), FE_ERROR_INTERNAL);
  EXPECT_EQ(SetPassword("Ann", "ab\xA5"), FE_ERROR_INTERNAL);  // Its last byte would scramble to 0.
  EXPECT_EQ(SetPassword("guest", "any"), -132);
  book_.Commit();

  EXPECT_EQ(LogIn("ANN", "OPENSESAME"), FE_OK);
  // Covers no password at all, one that is a character short, one that is a character long, and
  // one that differs in its last character.
  for (const char* wrong : {"", "OpenSesam", "OpenSesame!", "OpenSesamf"}) {
    EXPECT_EQ(LogIn("Ann", wrong), FE_ERROR_ACCESS_DENIED) << wrong;
  }
  EXPECT_THROW(engine_.Open("book.kbx", "Ann", "wrong"), std::runtime_error);
}

TEST_F(Security, GuestStandsInForUnknownNamesWhileItExists) {
  Send(book_, FE_SET_RIGHTS, AccountRightsBlock{.name = "Guest", .rights = 6});
  // With its account gone, Shadow is an unknown name like Stranger, yet the guest does not stand
  // in for it at the login below.
  Send(book_, FE_REMOVE_ACCOUNT, RemoveAccountBlock{.name = "Shadow"});
  const auto rights = Send(book_, FE_GET_RIGHTS, GetRightsBlock{.name = "Stranger"});
  EXPECT_EQ(rights.header.status, FE_STATUS_GUEST_ACCESS);
  EXPECT_EQ(rights.own_rights, 6u);
  EXPECT_EQ(LogIn("shadow", ""), FE_ERROR_NOT_FOUND);
  EXPECT_EQ(LogIn("", ""), FE_ERROR_INTERNAL);

  EXPECT_EQ(LogIn("Stranger", "anything"), FE_OK);
  char user[ACCOUNT_NAME_SIZE];
  // The session reports the account that was really used and not the name given at the login.
  Send(book_, FE_GET_VIREZUDU_PATH, VirezuduPathBlock{.user_name = user});
  EXPECT_STREQ(user, "Guest");

  // The guest may not remove accounts, so the owner has to return first.
  LogIn("Owner", "");
  Send(book_, FE_REMOVE_ACCOUNT, RemoveAccountBlock{.name = "Guest"});
  EXPECT_EQ(LogIn("Stranger", ""), FE_ERROR_NOT_FOUND);
}

TEST_F(Security, ProtectsTheOwnerAndRefusesBadNames) {
  EXPECT_EQ(Attempt(book_, FE_SET_RIGHTS, AccountRightsBlock{.name = "OWNER"}), -131);
  EXPECT_EQ(Attempt(book_, FE_REMOVE_ACCOUNT, RemoveAccountBlock{.name = "owner"}), -131);
  EXPECT_EQ(Attempt(book_, FE_RENAME_ACCOUNT,
                    RenameAccountBlock{.old_name = "oWner", .new_name = "Boss"}),
            -131);
  // The shadow account exists from the start, and the new name matches it in spite of its case.
  EXPECT_EQ(Attempt(book_, FE_RENAME_ACCOUNT,
                    RenameAccountBlock{.old_name = "Guest", .new_name = "shadow"}),
            FE_ERROR_EXISTS);
  EXPECT_EQ(Attempt(book_, FE_ADD_ACCOUNT, AccountRightsBlock{.name = "GUEST"}), FE_ERROR_EXISTS);
  EXPECT_EQ(AddGroup(std::string(28, 'n'), 0), FE_ERROR_INTERNAL);
}

TEST_F(Security, OnlyAllRightsAllowChangesButAnyUserSetsTheirOwnPassword) {
  // Every right except the lowest bit, to show that even 31 of the 32 are not enough.
  AddUser("Ann", 0xFFFFFFFE);
  AddGroup("Last bit", 1);
  ASSERT_EQ(LogIn("Ann", ""), FE_OK);
  const MembershipBlock membership{.user_name = "Ann", .group_name = "Last bit"};
  // The list is evaluated from left to right before the loop starts, so all seven requests are
  // made while Ann is logged in.
  for (const int16_t result :
       {AddGroup("Mine", 1), Join("Ann", "Last bit"), SetPassword("Owner", "taken"),
        Attempt(book_, FE_REMOVE_RIGHTS_GROUP_MEMBER, MembershipBlock(membership)),
        Attempt(book_, FE_SET_RIGHTS, AccountRightsBlock{.name = "Ann", .rights = ALL_RIGHTS}),
        Attempt(book_, FE_REMOVE_ACCOUNT, RemoveAccountBlock{.name = "Guest"}),
        Attempt(book_, FE_RENAME_ACCOUNT,
                RenameAccountBlock{.old_name = "Ann", .new_name = "Bea"})}) {
    EXPECT_EQ(result, FE_ERROR_ACCESS_DENIED);
  }
  // Her own password is the exception, and the different case of her name does not matter.
  EXPECT_EQ(SetPassword("ANN", "mine"), FE_OK);

  LogIn("Owner", "");
  // The group adds the missing bit: 0xFFFFFFFE | 1 gives 0xFFFFFFFF, so Ann may make changes after
  // her next login.
  Join("Ann", "Last bit");
  ASSERT_EQ(LogIn("Ann", "mine"), FE_OK);
  EXPECT_EQ(AddGroup("Mine", 1), FE_OK);
}

TEST_F(Security, RightsGroupsOwnOneBitEachAndGiveItBack) {
  AddUser("Ann", 0);
  AddUser("Bea", 0);
  // Takes all 32 bits, one for each group, so that the next group finds none free.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(AddGroup("G" + std::to_string(i), 1u << i), FE_OK);
  EXPECT_EQ(AddGroup("One more", 0), -125);
  Join("Ann", "G2");
  Join("Ann", "G31");
  Join("Bea", "G2");
  EXPECT_EQ(Join("Ann", "G2"), FE_ERROR_EXISTS);
  book_.Commit();
  // G2 owns bit 2 and G31 bit 31, which gives 4 + 0x80000000.
  EXPECT_EQ(GroupRights("Ann"), 0x80000004);
  EXPECT_EQ(Names(FE_ENUM_MEMBERSHIPS, EnumMembershipsBlock{.name = "Ann"}), "G2 G31 ");
  EXPECT_EQ(
      Names(FE_ENUM_MEMBERSHIPS, EnumMembershipsBlock{.name = "G2", .kind = ACCOUNT_RIGHTS_GROUP}),
      "Ann Bea ");

  // The group goes while Ann and Bea are still members, and the new group can only get the bit
  // that this frees.
  Send(book_, FE_REMOVE_ACCOUNT, RemoveAccountBlock{.name = "G2", .kind = ACCOUNT_RIGHTS_GROUP});
  EXPECT_EQ(AddGroup("Heir of the bit", 0xFF), FE_OK);
  book_.Commit();
  // Had bit 2 stayed with Ann, she would now belong to the new group without having joined it, and
  // this would still be 0x80000004.
  EXPECT_EQ(GroupRights("Ann"), 0x80000000);
  Send(book_, FE_REMOVE_RIGHTS_GROUP_MEMBER,
       MembershipBlock{.user_name = "Ann", .group_name = "G31"});
  EXPECT_EQ(GroupRights("Ann"), 0u);
}

TEST_F(Security, EnumeratesAccountsOfOneKindThroughTheLayers) {
  for (const char* name : {"Sam", "sue", "Ann"}) AddUser(name, 0);
  AddGroup("Staff", 0);
  book_.Commit();
  // Both changes are made above the committed accounts, so the enumeration has to hide the old Ann
  // and show Sally in her sorted place. Staff is a group and is not listed.
  Send(book_, FE_SET_RIGHTS, AccountRightsBlock{.name = "Ann", .rights = 1});
  Send(book_, FE_RENAME_ACCOUNT, RenameAccountBlock{.old_name = "Ann", .new_name = "Sally"});
  // The first pass reads committed and uncommitted accounts together, the second reads them after
  // the commit. The answers must be the same.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Names(FE_ENUM_ACCOUNTS, EnumAccountsBlock{.pattern = "*"}),
              "Guest Owner Sally Sam Shadow sue ");
    EXPECT_EQ(
        Names(FE_ENUM_ACCOUNTS, EnumAccountsBlock{.start = "Sam", .pattern = "s*", .steps = 1}),
        "Shadow sue ");
    EXPECT_EQ(Names(FE_ENUM_ACCOUNTS,
                    EnumAccountsBlock{.start = START_AT_END, .pattern = "SA*", .forward = 0}),
              "Sam Sally ");
    book_.Commit();
  }
}

TEST_F(Security, AShadowHasItsOwnAccountsLimitedByTheMastersShadowAccount) {
  AddUser("Ann", 1);
  Send(book_, FE_SET_RIGHTS, AccountRightsBlock{.name = "Shadow", .rights = 15});
  book_.Commit();
  book_ = engine_.CreateShadow("book.sdw", "book.kbx");
  AddUser("Bea", 0x33);
  book_.Commit();
  // Neither Ann nor the shadow account is passed on from the master.
  EXPECT_EQ(Names(FE_ENUM_ACCOUNTS, EnumAccountsBlock{.pattern = "*"}), "Bea Guest Owner ");
  EXPECT_EQ(Send(book_, FE_GET_RIGHTS, GetRightsBlock{.name = "Owner"}).own_rights, 15u);
  // Rights are cut to the 15 of the master's shadow account: 0x33 & 0x0F is 3.
  EXPECT_EQ(Send(book_, FE_GET_RIGHTS, GetRightsBlock{.name = "Bea"}).own_rights, 3u);
}

}  // namespace
}  // namespace kestrune::test
