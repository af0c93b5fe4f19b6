// The requests about an infobase as a whole.
#include <algorithm>

#include "engine/manager/entry/imanager.h"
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

void VirezuduManager::feBeginTransaction(TransactionBlock& block) {
  block.depth = BeginTransaction();
}
void VirezuduManager::feCommit(TransactionBlock& block) { block.depth = Commit(); }
void VirezuduManager::feRollback(TransactionBlock& block) { block.depth = Rollback(); }

void VirezuduManager::feGetVirezuduInfo(VirezuduInfoBlock& block) {
  VirezuduInfo& info = Required(block.info);
  SharedVirezuduFile& file = WritableFile();
  if (info.title)
    CopyText(pending_title_ ? *pending_title_ : file.ReadTitleInfo().title, info.title);
  CopyText(file.GetName(), info.location, PATH_SIZE);
  info.sharing_mode = file.SharingMode();
  info.identity[0] = file.Identity().a;
  info.identity[1] = file.Identity().b;
  info.version_stamp = file.Stamp();
  info.code_page = GetLanguage().TableSet();
  info.is_shadow = IsShadow();
  if (IsShadow()) CopyText(Shared(BASE_LAYER).File().GetName(), info.master_location, PATH_SIZE);
  if (info.locale) DescribeLocale(GetLanguage(), GetTextModel(), *info.locale);
}

void VirezuduManager::feSetTitle(SetTitleBlock& block) {
  RefreshLayerCaches();
  ClaimSecurityName("TITLE");
  pending_title_ = TextArgument(block.title);
}

void VirezuduManager::feNotSupported(MethodBlock&) {
  TraceException("imanager", 713, NOT_SUPPORTED);
  Throw(NOT_SUPPORTED);
}

void VirezuduManager::feGetVirezuduPath(VirezuduPathBlock& block) {
  CopyText(user_name_, block.user_name, ACCOUNT_NAME_SIZE);
}

void VirezuduManager::feNextCounterValue(CounterBlock& block) {
  block.value = NextCounterValue(ApplicationCounter(block.counter));
}

void VirezuduManager::feSetCounterValue(CounterBlock& block) {
  WritableFile().SetCounter(ApplicationCounter(block.counter), block.value);
}

void VirezuduManager::feAdvanceCounter(CounterBlock& block) {
  if (block.value < WritableFile().NextCounterValue(block.counter))
    Raise(Message::ALREADY_EXISTS, Site{302});
  WritableFile().SetCounter(block.counter, block.value);
}

void VirezuduManager::feRefreshVirezudu(MethodBlock&) {
  for (int layer = writable_index_; layer >= 0; --layer)
    files_[layer]->store.File().TestConnections();
  RefreshLayerCaches();
}

void VirezuduManager::feReadAppBlock(AppDataBlock& block) {
  Shared(BASE_LAYER).File().ReadAppBlock({&Required(block.data), APP_BLOCK_SIZE});
}

void VirezuduManager::feWriteAppBlock(AppDataBlock& block) {
  Shared(BASE_LAYER).File().WriteAppBlock({&Required(block.data), APP_BLOCK_SIZE});
}

void VirezuduManager::feGetVersionStamp(VersionStampBlock& block) {
  Required(block.stamp) = WritableFile().Stamp();
}

void VirezuduManager::feGetFormatVersion(FormatVersionBlock& block) {
  Required(block.version) = FormatVersion(WritableFile().Format());
}

void VirezuduManager::feGetVirezuduId(VirezuduIdBlock& block) {
  Required(block.id) = Shared(writable_index_).Id(WritableFile().ReadTitleInfo().title);
}

}  // namespace kestrune::engine
