#include "tests/stress/damage/tour.h"

#include <optional>

#include "tests/stress/support/rich_infobase.h"

namespace kestrune::test {
namespace {

// A damaged list may claim millions of records. Nobody reads on for ever.
constexpr uint32_t MAX_RECORDS_READ = 400;
constexpr uint32_t HITS_READ = 8;

template <typename... Arguments>
int GoOn(void*, Arguments...) {
  return 1;
}

class Tourist {
 public:
  Tourist(VirezuduHandle* book, bool sound) : book_(book), sound_(sound) {}

  bool MetErrors() const { return met_errors_; }

  void Read() {
    ReadProperties();
    ReadItems();
    ReadResources();
    ReadRecords();
    for (const char* query : RICH_QUERIES) Search(query);
    Browse();
  }

  void Change() {
    if (int needed = 0; Ok(Kbx_IsReconcileNeeded(book_, &needed)) && needed) {
      Ok(Kbx_ReconcileShadow(book_, 1, 0, nullptr, nullptr));
      ReadRecords();  // Those that both sides added under one ID have been told apart.
    }
    ChangeRecords();
    Ok(Kbx_DestroyObject(book_, "Data", "Long"));
    if (const auto object = Try<ObjectHandle*>(Kbx_CreateObject, book_, "Data", "New", nullptr)) {
      const std::string data(9000, 'x');
      Ok(Kbx_WriteObject(*object, data.data(), data.size()));
      Ok(Kbx_CloseObject(*object));
    }
    Ok(Kbx_RenameField(book_, "Title", "Caption"));
    Ok(Kbx_Commit(book_));
    Ok(Kbx_RemoveField(book_, "Price"));
    const auto [header, paragraph, character] = Formats();
    Ok(Kbx_AddLevel(book_, "Volume", "Chapter", &header, &paragraph, &character, nullptr));
    Ok(Kbx_RemoveLevel(book_, "Volume"));
    Ok(Kbx_SetTitle(book_, "Toured"));
    Ok(Kbx_Commit(book_));
    Search(RICH_QUERIES[0]);
  }

 private:
  bool Ok(KbxStatus status) {
    if (status == STATUS_OK || status == STATUS_END_OF_DATA) return status == STATUS_OK;
    EXPECT_STRNE(Kbx_GetError(), "");
    EXPECT_FALSE(sound_) << Kbx_GetError();
    met_errors_ = true;
    return false;
  }

  template <typename Result>
  std::optional<Result> Try(auto call, auto... arguments) {
    Result result = {};
    return Ok(call(arguments..., &result)) ? std::optional(result) : std::nullopt;
  }

  Texts Names(auto create, auto... arguments) {
    const auto iterator = Try<IteratorHandle*>(create, book_, arguments...);
    if (!iterator) return {};
    Texts names;
    for (auto move = Kbx_First; Ok(move(*iterator, 0, name_)); move = Kbx_Next) {
      names.push_back(name_);
    }
    for (auto move = Kbx_Last; Ok(move(*iterator, 9, name_));) move = Kbx_Prev;
    Ok(Kbx_Find(*iterator, "d", name_));
    Kbx_DestroyIterator(*iterator);
    return names;
  }

  void ReadProperties() {
    Ok(Kbx_GetTitle(book_, name_));
    Ok(Kbx_GetRevDate(book_, name_));
    Ok(Kbx_GetAuthor(book_, name_, sizeof name_));
    Ok(Kbx_StrUpper(book_, name_));
  }

  void ReadFamily(auto create_iterator, auto get_id, auto get_name, auto read, auto... outputs) {
    for (const std::string& name : Names(create_iterator, "*")) {
      const auto id = Try<ItemId>(get_id, book_, name.c_str());
      if (id && Ok(get_name(book_, &*id, name_))) Ok(read(book_, &*id, outputs...));
    }
  }

  void ReadItems() {
    auto [header, paragraph, character] = Formats();
    ReadFamily(Kbx_CreateLevelIterator, Kbx_GetLevelID, Kbx_GetLevelName, Kbx_ReadLevel, &header,
               &paragraph, &character);
    ReadFamily(Kbx_CreateParaStyleIterator, Kbx_GetParaStyleID, Kbx_GetParaStyleName,
               Kbx_ReadParaStyle, &header, &paragraph, &character);
    ReadFamily(Kbx_CreateFieldIterator, Kbx_GetFieldID, Kbx_GetFieldName, Kbx_ReadField, &character,
               +name_);
    ReadFamily(Kbx_CreateHighlighterIterator, Kbx_GetHighlighterID, Kbx_GetHighlighterName,
               Kbx_ReadHighlighter, &character);
    ReadFamily(Kbx_CreateLinkStyleIterator, Kbx_GetLinkStyleID, Kbx_GetLinkStyleName,
               Kbx_ReadLinkStyle, &character);
    Names(Kbx_CreateGroupIterator, "*");
    Names(Kbx_CreateTermIterator, "*");
    Names(Kbx_CreateNoteTermIterator, "*");
    for (const char* field : {"Title", "Year", "Price", "Day"}) {
      Names(Kbx_CreateFieldTermIterator, field, "*");
    }
  }

  void ReadResources() {
    for (const char* class_name : {"Bitmap", "Metafile", "Data"}) {
      for (const std::string& name : Names(Kbx_CreateObjectIterator, class_name, "*")) {
        if (const auto id = Try<ItemId>(Kbx_GetObjectID, book_, class_name, name.c_str())) {
          ReadObject(*id);
        }
      }
    }
    if (const auto id = Try<ItemId>(Kbx_GetVmxItemID, book_, "Page Layout", "Footer")) {
      Ok(Kbx_ReadVmxItem(book_, &*id, CollectText, &text_));
    }
  }

  void ReadObject(const ItemId& id) {
    const auto object = Try<ObjectHandle*>(Kbx_OpenObject, book_, &id);
    if (!object) return;
    char piece[4000];
    while (Try<uint32_t>(Kbx_ReadObject, *object, piece, sizeof piece) == sizeof piece) continue;
    Ok(Kbx_CloseObject(*object));
  }

  void ReadRecords() {
    records_.clear();
    const auto all = Try<SetHandle*>(Kbx_CreateUniverseSet, book_);
    for (uint32_t i = 0; all && i < std::min(Kbx_GetRecordCount(*all), MAX_RECORDS_READ); ++i) {
      const auto id = Try<RecordId>(Kbx_GetRecordID, *all, i);
      if (!id) continue;
      Ok(Kbx_ReadRecord(book_, &*id, nullptr, CollectText, &text_));
      if (i % 25 != 3) continue;
      Ok(KbxX_GetRecordParents(book_, &*id, GoOn, nullptr));
      records_.push_back(*id);
    }
  }

  void Search(const char* query) {
    const auto hits = Try<SetHandle*>(Kbx_CreateQuerySet, book_, query);
    if (!hits) return;
    Ok(Kbx_EnumQueryMap(*hits, GoOn, nullptr));
    for (const uint32_t excerpt_width : {0, 2}) {
      const ReadOptions options = {sizeof options, !excerpt_width, 0, 0, {}, *hits, excerpt_width};
      const uint32_t count = std::min(Kbx_GetRecordCount(*hits), HITS_READ);
      if (count > 0) Ok(Kbx_ReadSetRecords(*hits, 0, count, &options, CollectText, &text_));
    }
    Kbx_DestroySet(*hits);
  }

  void Browse() {
    ViewHandle* view = Try<ViewHandle*>(KbxX_CreateView, book_, nullptr, nullptr).value_or(nullptr);
    if (!view) return;
    Ok(KbxX_Search(view, "the ^bab"));
    Ok(KbxX_SetHeadingDepth(view, 1));
    Ok(KbxX_SetHeadingsWithHits(view, 1));
    Ok(KbxX_SetViewedSets(view, VIEW_HEADINGS));
    Ok(KbxX_AddChildren(view, 1, 1));
    const uint32_t headings = Try<uint32_t>(KbxX_GetRecordCount, view).value_or(0);
    for (uint32_t i = 1; i <= std::min(headings, HITS_READ); ++i) {
      Try<int>(KbxX_GetBranchPlusMinus, view, i);
      Try<uint32_t>(KbxX_GetBranchHits, view, i);
    }
    Ok(KbxX_RemoveChildren(view, 1));
    Ok(KbxX_SetViewedSets(view, VIEW_ALL_RECORDS));
    Try<uint32_t>(KbxX_FindRecord, view, FIND_LAST_HIT, 0);
  }

  void ChangeRecords() {
    for (size_t i = 0; i < records_.size(); i += 2) {
      const RecordId& id = records_[i];
      if (i % 3 == 0) {
        Write(Try<RecordHandle*>(Kbx_OpenRecord, book_, &id));
      } else if (i % 3 == 1) {
        Write(Try<RecordHandle*>(Kbx_CreateRecord, book_, &id, &TEXT_LEVEL, nullptr));
      } else {
        Ok(Kbx_DestroyRecord(book_, &id));
      }
    }
    const auto level = Try<ItemId>(Kbx_GetLevelID, book_, "Book");
    if (level && records_.size() > 1) Ok(Kbx_SetRecordLevel(book_, &records_[1], &*level));
  }

  void Write(std::optional<RecordHandle*> record) {
    if (!record) return;
    Ok(WriteRichContent(book_, *record, 9));
    Ok(Kbx_CloseRecord(*record));
  }

  VirezuduHandle* book_;
  bool sound_;
  std::vector<RecordId> records_;
  std::string text_;
  char name_[KBX_NAME_SIZE] = {};
  bool met_errors_ = false;
};

}  // namespace

TourResult Tour(const std::string& path, bool sound) {
  auto* session = Get<SessionHandle*>(Kbx_Login, "Owner", nullptr);
  TourResult result = TourResult::NOT_OPENED;
  if (VirezuduHandle * book; Kbx_OpenVirezudu(session, path.c_str(), &book) == STATUS_OK) {
    Tourist tourist(book, sound);
    tourist.Read();
    tourist.Change();
    result = tourist.MetErrors() ? TourResult::SOME_ERRORS : TourResult::NO_ERROR;
    Kbx_CloseVirezudu(book);
    // Whatever the damage, a file that opened once opens again: its first user must not have
    // locked out those who come after.
    VirezuduHandle* again = nullptr;
    EXPECT_EQ(Kbx_OpenVirezudu(session, path.c_str(), &again), STATUS_OK)
        << "opened once, but not again: " << Kbx_GetError();
    if (again != nullptr) Kbx_CloseVirezudu(again);
  }
  Kbx_Logout(session);
  return result;
}

}  // namespace kestrune::test
