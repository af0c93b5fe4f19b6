#include "engine/manager/entry/method_table.h"

#include <array>

#include "engine/manager/core/imanager.h"
#include "engine/manager/entry/dispatch.h"
#include "engine/manager/entry/virezudu_requests.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/levels.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/objects/resources.h"
#include "engine/manager/objects/security.h"
#include "engine/manager/query/groups.h"
#include "engine/manager/query/sets.h"
#include "engine/manager/query/terms.h"
#include "engine/manager/shadow/shadow_requests.h"

namespace kestrune::engine {
namespace {

using namespace protocol;
using enum MethodKind;
using Manager = VirezuduManager;

template <typename Block>
void CallWithBlock(Manager& manager, void (*handler)(Manager&, Block&), MethodBlock& header) {
  handler(manager, BlockOf<Block>(header));
}

template <auto HANDLER>
void Call(Manager& manager, MethodBlock& header) {
  CallWithBlock(manager, HANDLER, header);
}

constexpr struct {
  MethodCode code;
  MethodKind kind;
  decltype(MethodEntry::handler) handler;
} METHODS[] = {
    {FE_REMOVE_FIELD, CHANGE, Call<&feRemoveField>},
    {FE_GET_FIELD_ID, READ, Call<&feGetFieldId>},
    {FE_READ_FIELD, READ, Call<&feReadField>},
    {FE_ENUM_FIELDS, READ, Call<&feEnumFields>},
    {FE_CLAIM_FIELD_NAME, CHANGE, Call<&feClaimFieldName>},
    {FE_GET_FIELD_NAME, READ, Call<&feGetFieldName>},
    {FE_ADD_FIELD, CHANGE, Call<&feAddField>},
    {FE_WRITE_FIELD, CHANGE, Call<&feWriteField>},
    {FE_RENAME_FIELD, CHANGE, Call<&feRenameField>},
    {FE_ENUM_FIELD_TERMS, READ, Call<&feEnumFieldTerms>},
    {FE_ENUM_WORD_TERMS, READ, Call<&feEnumWordTerms>},
    {FE_PARSE_FIELD_VALUE, READ, Call<&feParseFieldValue>},
    {FE_FIND_FIELD_VALUE, READ, Call<&feFindFieldValue>},

    {FE_ENUM_RECORD_GROUPS, READ, Call<&feEnumRecordGroups>},
    {FE_ADD_RECORD_TO_GROUP, CHANGE, Call<&feAddRecordToGroup>},
    {FE_REMOVE_RECORD_FROM_GROUP, CHANGE, Call<&feRemoveRecordFromGroup>},
    {FE_ADD_SET_TO_GROUP, CHANGE, Call<&feAddSetToGroup>},
    {FE_REMOVE_SET_FROM_GROUP, CHANGE, Call<&feRemoveSetFromGroup>},
    {FE_DESTROY_GROUP, CHANGE, Call<&feDestroyGroup>},

    {FE_REMOVE_LEVEL, CHANGE, Call<&feRemoveLevel>},
    {FE_GET_LEVEL_ID, READ, Call<&feGetLevelId>},
    {FE_ENUM_LEVELS, READ, Call<&feEnumLevels>},
    {FE_CLAIM_LEVEL_NAME, CHANGE, Call<&feClaimLevelName>},
    {FE_GET_LEVEL_NAME, READ, Call<&feGetLevelName>},
    {FE_ADD_LEVEL, CHANGE, Call<&feAddLevel>},
    {FE_RENAME_LEVEL, CHANGE, Call<&feRenameLevel>},

    {FE_CLOSE_RECORD, READ, Call<&feCloseRecord>},
    {FE_DESTROY_RECORD, CHANGE, Call<&feDestroyRecord>},
    {FE_GET_RECORD_LEVEL, READ, Call<&feGetRecordLevel>},
    {FE_SET_RECORD_LEVEL, CHANGE, Call<&feSetRecordLevel>},
    {FE_LOCK_RECORD, CHANGE, Call<&feLockRecord>},
    {FE_CREATE_RECORD, READ, Call<&feCreateRecord>},
    {FE_OPEN_RECORD, READ, Call<&feOpenRecord>},
    {FE_ENUM_RECORD_PARENTS, READ, Call<&feEnumRecordParents>},
    {FE_READ_RECORD, READ, Call<&feReadRecord>},
    {FE_READ_RECORD_ALIAS, READ, Call<&feReadRecord>},
    {FE_GET_RECORD_VERSION, READ, Call<&feGetRecordVersion>},
    {FE_WRITE_RECORD, CHANGE, Call<&feWriteRecord>},
    {FE_MARK_RECORD_RECONCILED, CHANGE, Call<&feMarkRecordReconciled>},
    {FE_GET_RECORD_ID, READ, Call<&feGetRecordId>},
    {FE_FIND_RECORD_BY_ID, READ, Call<&feFindRecordById>},

    {FE_CLOSE_RESOURCE, READ, Call<&feCloseResource>},
    {FE_DESTROY_RESOURCE, CHANGE, Call<&feDestroyResource>},
    {FE_GET_RESOURCE_ID, READ, Call<&feGetResourceId>},
    {FE_GET_RESOURCE_SIZE, READ, Call<&feGetResourceSize>},
    {FE_ENUM_RESOURCES, READ, Call<&feEnumResources>},
    {FE_CLAIM_RESOURCE_NAME, READ, Call<&feClaimResourceName>},
    {FE_GET_RESOURCE_NAME, READ, Call<&feGetResourceName>},
    {FE_CREATE_RESOURCE, READ, Call<&feCreateResource>},
    {FE_OPEN_RESOURCE, READ, Call<&feOpenResource>},
    {FE_READ_RESOURCE, READ, Call<&feReadResource>},
    {FE_RENAME_RESOURCE, CHANGE, Call<&feRenameResource>},
    {FE_SEEK_RESOURCE, READ, Call<&feSeekResource>},
    {FE_GET_RESOURCE_DATA_REF, READ, Call<&feGetResourceDataRef>},
    {FE_WRITE_RESOURCE, CHANGE, Call<&feWriteResource>},

    {FE_GET_RIGHTS, READ, Call<&feGetRights>},
    {FE_SET_RIGHTS, CHANGE, Call<&feSetRights>},
    {FE_REMOVE_ACCOUNT, CHANGE, Call<&feRemoveAccount>},
    {FE_ENUM_ACCOUNTS, READ, Call<&feEnumAccounts>},
    {FE_ADD_ACCOUNT, CHANGE, Call<&feAddAccount>},
    {FE_RENAME_ACCOUNT, CHANGE, Call<&feRenameAccount>},
    {FE_ADD_RIGHTS_GROUP_MEMBER, CHANGE, Call<&feAddRightsGroupMember>},
    {FE_REMOVE_RIGHTS_GROUP_MEMBER, CHANGE, Call<&feRemoveRightsGroupMember>},
    {FE_ENUM_MEMBERSHIPS, READ, Call<&feEnumMemberships>},
    {FE_SET_PASSWORD, CHANGE, Call<&feSetPassword>},
    {FE_LOG_IN, READ, Call<&feLogIn>},

    {FE_ADD_SET_RECORDS, READ, Call<&feAddSetRecords>},
    {FE_ADD_CHILDREN, READ, Call<&feAddChildren>},
    {FE_GET_BRANCH_PLUS_MINUS, READ, Call<&feGetBranchPlusMinus>},
    {FE_CREATE_SET, READ, Call<&feCreateSet>},
    {FE_ADD_DESCENDANTS, READ, Call<&feAddDescendants>},
    {FE_REMOVE_CHILDREN, READ, Call<&feRemoveChildren>},
    {FE_DESTROY_SET, READ, Call<&feDestroySet>},
    {FE_GET_BRANCH_CHILDREN, READ, Call<&feGetBranchChildren>},
    {FE_LOAD_HEADINGS, READ, Call<&feLoadHeadings>},
    {FE_FIND_SET_RECORD, READ, Call<&feFindSetRecord>},
    {FE_GET_RECORD_COUNT, READ, Call<&feGetRecordCount>},
    {FE_GET_SET_RECORD, READ, Call<&feGetSetRecord>},
    {FE_LOCK_SET_RECORDS, READ, Call<&feLockSetRecords>},
    {FE_MAP_RECORD, READ, Call<&feMapRecord>},
    {FE_LOCATE_SET_RECORD, READ, Call<&feLocateSetRecord>},
    {FE_REMOVE_RECORD_FROM_SET, READ, Call<&feRemoveRecordFromSet>},
    {FE_REMOVE_SET_RECORDS, READ, Call<&feRemoveSetRecords>},
    {FE_ADD_RECORD_TO_SET, READ, Call<&feAddRecordToSet>},

    {FE_COMMIT, CONTROL, Call<&feCommit>},
    {FE_GET_VIREZUDU_INFO, CONTROL, Call<&feGetVirezuduInfo>},
    {FE_ROLLBACK, CONTROL, Call<&feRollback>},
    {FE_SET_TITLE, CHANGE, Call<&feSetTitle>},
    {FE_NOT_SUPPORTED, CHANGE, Call<&feNotSupported>},
    {FE_GET_VIREZUDU_PATH, CONTROL, Call<&feGetVirezuduPath>},
    {FE_BEGIN_TRANSACTION, CONTROL, Call<&feBeginTransaction>},
    {FE_NEXT_COUNTER_VALUE, CONTROL, Call<&feNextCounterValue>},
    {FE_SET_COUNTER_VALUE, CONTROL, Call<&feSetCounterValue>},
    {FE_REFRESH_VIREZUDU, CONTROL, Call<&feRefreshVirezudu>},
    {FE_RECONCILE_SHADOW, READ, Call<&feReconcileShadow>},
    {FE_READ_APP_BLOCK, CONTROL, Call<&feReadAppBlock>},
    {FE_WRITE_APP_BLOCK, CONTROL, Call<&feWriteAppBlock>},
    {FE_COMMIT_TO_LOWER_LAYER, CONTROL, Call<&feCommitToLowerLayer>},
    {FE_ADVANCE_COUNTER, CONTROL, Call<&feAdvanceCounter>},
    {FE_GET_VERSION_STAMP, CONTROL, Call<&feGetVersionStamp>},
    {FE_GET_FORMAT_VERSION, CONTROL, Call<&feGetFormatVersion>},
    {FE_GET_VIREZUDU_ID, CONTROL, Call<&feGetVirezuduId>},
};

// A code's high byte is its group, and its low byte its row there.
constexpr size_t GROUP_COUNT = 12;
constexpr size_t ROW_COUNT = 19;

consteval auto BuildMethodTables() {
  std::array<std::array<MethodEntry, ROW_COUNT>, GROUP_COUNT> groups;
  for (const auto& [code, kind, handler] : METHODS)
    groups[code >> 8][code & 0xFF] = {handler, kind};
  return groups;
}

constexpr auto METHOD_TABLES = BuildMethodTables();

}  // namespace

const MethodEntry* FindMethod(uint16_t code) {
  const size_t group = code >> 8;
  const size_t row = code & 0xFF;
  if (group >= GROUP_COUNT || row >= ROW_COUNT) return nullptr;
  const MethodEntry& method = METHOD_TABLES[group][row];
  return method.handler ? &method : nullptr;
}

}  // namespace kestrune::engine
