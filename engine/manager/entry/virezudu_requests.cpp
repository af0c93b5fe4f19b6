// The requests about an infobase as a whole.
#include "engine/manager/entry/virezudu_requests.h"

#include <algorithm>

#include "engine/manager/entry/virezudu_id.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint16_t FIRST_APPLICATION_COUNTER = 255;

// The rows of the tables in a LocaleInfo.
constexpr size_t LONG_MONTH_SIZE = 20;
constexpr size_t SHORT_MONTH_SIZE = 4;
constexpr size_t PICTURE_SIZE = 16;
constexpr size_t CLASS_BYTES_TOLD = 5;

uint16_t ApplicationCounter(uint16_t number) {
  if (number > UINT16_MAX - FIRST_APPLICATION_COUNTER) Throw(IMPOSSIBLE_ARGUMENT);
  return FIRST_APPLICATION_COUNTER + number;
}

void CopyRow(std::string_view text, char* table, size_t row, size_t row_size) {
  if (table) CopyText(text, table + row * row_size, row_size);
}

void CopyPictures(const Language& language, PictureKind kind, char* table) {
  if (!table) return;
  size_t row = 0;
  for (const std::string& picture : language.GetPictureStrings(kind))
    CopyRow(picture, table, row++, PICTURE_SIZE);
}

void CopyCharacterClasses(ByteView classes, uint8_t* table) {
  for (size_t row = 0; table && row < classes.size(); row += WordRule::ROW_SIZE) {
    std::ranges::copy(Slice(classes, row, CLASS_BYTES_TOLD), table + row);
  }
}

void DescribeLocale(const Language& language, const TextModel& model, const LocaleInfo& locale) {
  if (locale.case_map) std::ranges::copy(language.LowerCaseMap(), +locale.case_map);
  for (int month = 1; month <= Language::MONTH_COUNT; ++month) {
    CopyRow(language.LongMonthName(month), locale.long_month_names, month - 1, LONG_MONTH_SIZE);
    CopyRow(language.ShortMonthName(month), locale.short_month_names, month - 1, SHORT_MONTH_SIZE);
  }
  CopyPictures(language, PictureKind::DATE, locale.date_pictures);
  CopyPictures(language, PictureKind::TIME, locale.time_pictures);
  CopyPictures(language, PictureKind::INTEGER, locale.integer_pictures);
  CopyPictures(language, PictureKind::NUMBER, locale.number_pictures);
  CopyCharacterClasses(model.CharacterClasses(), locale.character_classes);
  CopyText(model.OwnerName(), locale.owner_name, ACCOUNT_NAME_SIZE);
  CopyText(model.GuestName(), locale.guest_name, ACCOUNT_NAME_SIZE);
  CopyText(model.ShadowName(), locale.shadow_name, ACCOUNT_NAME_SIZE);
  CopyText(model.DefaultLevelName(), locale.first_level_name, ACCOUNT_NAME_SIZE);
}

}  // namespace

void feBeginTransaction(VirezuduManager& manager, TransactionBlock& block) {
  block.depth = manager.BeginTransaction();
}
void feCommit(VirezuduManager& manager, TransactionBlock& block) { block.depth = manager.Commit(); }
void feRollback(VirezuduManager& manager, TransactionBlock& block) {
  block.depth = manager.Rollback();
}

void feGetVirezuduInfo(VirezuduManager& manager, VirezuduInfoBlock& block) {
  VirezuduInfo& info = Required(block.info);
  SharedVirezuduFile& file = manager.WritableFile();
  if (info.title)
    CopyText(manager.PendingTitle() ? *manager.PendingTitle() : file.ReadTitleInfo().title,
             info.title);
  CopyText(file.GetName(), info.location, PATH_SIZE);
  info.sharing_mode = file.SharingMode();
  info.identity[0] = file.Identity().a;
  info.identity[1] = file.Identity().b;
  info.version_stamp = file.Stamp();
  info.code_page = manager.GetLanguage().TableSet();
  info.is_shadow = manager.IsShadow();
  if (manager.IsShadow())
    CopyText(manager.Shared(BASE_LAYER).File().GetName(), info.master_location, PATH_SIZE);
  if (info.locale) DescribeLocale(manager.GetLanguage(), manager.GetTextModel(), *info.locale);
}

void feSetTitle(VirezuduManager& manager, SetTitleBlock& block) {
  manager.RefreshLayerCaches();
  manager.ClaimSecurityName("TITLE");
  manager.SetPendingTitle(TextArgument(block.title));
}

void feNotSupported(VirezuduManager&, MethodBlock&) {
  TraceException("imanager", 713, NOT_SUPPORTED);
  Throw(NOT_SUPPORTED);
}

void feGetVirezuduPath(VirezuduManager& manager, VirezuduPathBlock& block) {
  CopyText(manager.UserName(), block.user_name, ACCOUNT_NAME_SIZE);
}

void feNextCounterValue(VirezuduManager& manager, CounterBlock& block) {
  block.value = manager.NextCounterValue(ApplicationCounter(block.counter));
}

void feSetCounterValue(VirezuduManager& manager, CounterBlock& block) {
  manager.WritableFile().SetCounter(ApplicationCounter(block.counter), block.value);
}

void feAdvanceCounter(VirezuduManager& manager, CounterBlock& block) {
  if (block.value < manager.WritableFile().NextCounterValue(block.counter))
    Raise(Message::ALREADY_EXISTS, Site{302});
  manager.WritableFile().SetCounter(block.counter, block.value);
}

void feRefreshVirezudu(VirezuduManager& manager, MethodBlock&) {
  for (int layer = manager.WritableIndex(); layer >= 0; --layer)
    manager.FileTransaction(layer).File().TestConnections();
  manager.RefreshLayerCaches();
}

void feReadAppBlock(VirezuduManager& manager, AppDataBlock& block) {
  manager.Shared(BASE_LAYER).File().ReadAppBlock({&Required(block.data), APP_BLOCK_SIZE});
}

void feWriteAppBlock(VirezuduManager& manager, AppDataBlock& block) {
  manager.Shared(BASE_LAYER).File().WriteAppBlock({&Required(block.data), APP_BLOCK_SIZE});
}

void feGetVersionStamp(VirezuduManager& manager, VersionStampBlock& block) {
  Required(block.stamp) = manager.WritableFile().Stamp();
}

void feGetFormatVersion(VirezuduManager& manager, FormatVersionBlock& block) {
  Required(block.version) = FormatVersion(manager.WritableFile().Format());
}

void feGetVirezuduId(VirezuduManager& manager, VirezuduIdBlock& block) {
  Required(block.id) =
      manager.Shared(manager.WritableIndex()).Id(manager.WritableFile().ReadTitleInfo().title);
}

}  // namespace kestrune::engine
