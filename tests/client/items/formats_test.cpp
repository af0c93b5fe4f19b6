// Levels, fields, highlighters and styles.
#include "client/core/virezudu_handle.h"
#include "tests/client/support/client_test.h"
#include "tests/client/support/engine_faults.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace client;
using testing::ElementsAre;
using Items = ClientTest;

// The exports of the items that have a name and one character format.
struct Family {
  const char* name;
  // The types come from the CharStyle exports, so an export with another signature fits here only
  // through an adapter or a lambda without captures.
  decltype(Kbx_AddCharStyle)* add;
  decltype(Kbx_RemoveCharStyle)* remove;
  decltype(Kbx_RenameCharStyle)* rename;
  decltype(Kbx_ReadCharStyle)* read;
  decltype(Kbx_WriteCharStyle)* write;
  decltype(Kbx_GetCharStyleID)* get_id;
  decltype(Kbx_GetCharStyleName)* get_name;
  decltype(Kbx_CreateCharStyleIterator)* iterate;
  // Event number of an addition; removal, renaming and rewriting follow as the next three numbers,
  // so CharStyle uses 30 to 33.
  int first_event;
};

// Adapters that give a paragraph style and a level the same exports.
template <auto READ>
KbxStatus ReadCharacter(VirezuduHandle* infobase, const ItemId* id, CharFormat* format) {
  Formats formats;
  return READ(infobase, id, &formats.header, &formats.paragraph, format);
}
template <auto WRITE>
KbxStatus WriteCharacter(VirezuduHandle* infobase, const ItemId* id, const CharFormat* format) {
  // A write through this adapter sends a default header and paragraph along, so it cannot show
  // whether those two are kept.
  const Formats formats;
  return WRITE(infobase, id, &formats.header, &formats.paragraph, format);
}

const Family FAMILIES[] = {
    {"CharStyle", Kbx_AddCharStyle, Kbx_RemoveCharStyle, Kbx_RenameCharStyle, Kbx_ReadCharStyle,
     Kbx_WriteCharStyle, Kbx_GetCharStyleID, Kbx_GetCharStyleName, Kbx_CreateCharStyleIterator, 30},
    {"LinkStyle", Kbx_AddLinkStyle, Kbx_RemoveLinkStyle, Kbx_RenameLinkStyle, Kbx_ReadLinkStyle,
     Kbx_WriteLinkStyle, Kbx_GetLinkStyleID, Kbx_GetLinkStyleName, Kbx_CreateLinkStyleIterator, 35},
    {"Highlighter", Kbx_AddHighlighter, Kbx_RemoveHighlighter, Kbx_RenameHighlighter,
     Kbx_ReadHighlighter, Kbx_WriteHighlighter, Kbx_GetHighlighterID, Kbx_GetHighlighterName,
     Kbx_CreateHighlighterIterator, 15},
    {"Field",
     [](auto* in, auto* name, auto* format, auto* id) {
       return Kbx_AddField(in, name, FIELD_TYPE_TEXT, 1, format, nullptr, id);
     },
     Kbx_RemoveField, Kbx_RenameField,
     [](auto* in, auto* id, auto* format) { return Kbx_ReadField(in, id, format, nullptr); },
     [](auto* in, auto* id, auto* format) { return Kbx_WriteField(in, id, format, nullptr); },
     Kbx_GetFieldID, Kbx_GetFieldName, Kbx_CreateFieldIterator, 10},
    {"ParaStyle",
     [](auto* in, auto* name, auto* format, auto* id) {
       const Formats f;
       return Kbx_AddParaStyle(in, name, &f.header, &f.paragraph, format, id);
     },
     Kbx_RemoveParaStyle, Kbx_RenameParaStyle, ReadCharacter<Kbx_ReadParaStyle>,
     WriteCharacter<Kbx_WriteParaStyle>, Kbx_GetParaStyleID, Kbx_GetParaStyleName,
     Kbx_CreateParaStyleIterator, 25},
    {"Level",
     [](auto* in, auto* name, auto* format, auto* id) {
       const Formats f;
       // The new level goes directly before the one named in the third argument.
       return Kbx_AddLevel(in, name, "Normal Level", &f.header, &f.paragraph, format, id);
     },
     Kbx_RemoveLevel, Kbx_RenameLevel, ReadCharacter<Kbx_ReadLevel>, WriteCharacter<Kbx_WriteLevel>,
     Kbx_GetLevelID, Kbx_GetLevelName, Kbx_CreateLevelIterator, 5},
};

// Runs each test once per row of FAMILIES. Add and Write share format_ and leave their twips in
// it, so a test that passes format_ on directly sends the values of the last call.
class ItemFamilies : public ClientTest, public testing::WithParamInterface<Family> {
 protected:
  ItemId Add(const char* name, int32_t twips) {
    format_.twips = twips;
    return Get<ItemId>(family_.add, infobase_, name, &format_);
  }
  void Write(const ItemId& id, int32_t twips) {
    format_.twips = twips;
    Must(family_.write(infobase_, &id, &format_));
  }
  int32_t TwipsOf(VirezuduHandle* infobase, const ItemId& id) {
    auto format = Sized<CharFormat>();
    Must(family_.read(infobase, &id, &format));
    return format.twips;
  }

  const Family& family_ = GetParam();
  CharFormat format_ = Formats().character;
};

INSTANTIATE_TEST_SUITE_P(, ItemFamilies, testing::ValuesIn(FAMILIES),
                         [](const auto& row) { return row.param.name; });

TEST_P(ItemFamilies, AreAddedRenamedRewrittenAndRemoved) {
  // Static, so that the lambda can reach it without a capture and still convert to a handler. It
  // therefore outlives one family's run and has to be emptied before the next.
  static std::vector<int> events;
  const EventHandler note = [](void*, int event, const void*, const void*) {
    return events.emplace_back(event);
  };
  events.clear();
  auto* registration =
      Get<EventRegistration*>(Kbx_RegisterEventHandler, infobase_, 0, note, nullptr);
  const ItemId gone = Add("A gone", 1);
  const ItemId id = Add("A first", 100);
  // 1 + 100: one format shared by both items would give 2 or 200 instead.
  EXPECT_EQ(TwipsOf(infobase_, gone) + TwipsOf(infobase_, id), 101);
  Must(family_.remove(infobase_, "a GONE"));
  Must(family_.rename(infobase_, "A first", "A second"));
  Write(id, 200);
  EXPECT_EQ(TwipsOf(infobase_, id), 200);
  // Both additions are refused, one for a name that differs from "A second" only in case and one
  // for a name of 128 characters.
  EXPECT_EQ(family_.add(infobase_, "a second", &format_, nullptr), STATUS_EXISTS);
  EXPECT_EQ(family_.add(infobase_, std::string(128, 'a').c_str(), &format_, nullptr),
            STATUS_FAILED);
  const int first = family_.first_event;
  // Two additions, a removal, a renaming and a rewrite, so 5, 5, 6, 7, 8 for Level. The refused
  // additions raise no event.
  EXPECT_THAT(events, ElementsAre(first, first, first + 1, first + 2, first + 3));
  Kbx_UnregisterEventHandler(registration);

  Reopen();
  EXPECT_EQ(Get<ItemId>(family_.get_id, infobase_, "a second"), id);
  EXPECT_EQ(GetText(family_.get_name, infobase_, &id), "A second");
  EXPECT_THAT(NamesOf(Get<IteratorHandle*>(family_.iterate, infobase_, "a*")),
              ElementsAre("A second"));
  EXPECT_EQ(family_.read(infobase_, &gone, &format_), STATUS_NOT_FOUND);
  format_.size = 0;
  EXPECT_EQ(family_.read(infobase_, &id, &format_), STATUS_FAILED);
}

TEST_P(ItemFamilies, ShowAnotherUsersCommit) {
  const ItemId id = Add("item", 100);
  // Puts the item where a second handle can read it. The write below is then seen by the writer
  // alone, and by the reader after the commit and the refresh.
  Reopen();
  VirezuduHandle* reader = OpenAgain();
  EXPECT_EQ(TwipsOf(reader, id), 100);
  Write(id, 200);
  EXPECT_EQ(TwipsOf(reader, id), 100);
  Must(Kbx_Commit(infobase_));
  Must(Kbx_RefreshVirezudu(reader));
  EXPECT_EQ(TwipsOf(reader, id), 200);
}

TEST_P(ItemFamilies, AreStoredInTheOlderFormToo) {
  // The version on the handle decides the form in which formats are written, so it has to be set
  // before Add.
  infobase_->version = 779;
  SetFieldText(format_.face_name, "Courier");
  const ItemId id = Add("item", 240);
  format_ = Sized<CharFormat>();
  Must(family_.read(infobase_, &id, &format_));
  EXPECT_STREQ(format_.face_name, "Courier");
  EXPECT_EQ(format_.twips, 240);
  EXPECT_TRUE(FindNamedResource(*infobase_, "Courier", CLASS_OLDER_FONT));
}

TEST_F(Items, AParagraphRecordHasItsStoredLayout) {
  Formats formats;
  formats.header.kind = 1;
  formats.header.value = 0x11223344;
  formats.paragraph.p1 = 7;
  // Byte positions by version. The newer form must be complete, all 262 bytes, while the older one
  // may end right after value: 181 + 4 = 185.
  const struct {
    uint32_t version;
    size_t p1_offset, value_offset, least_size;
  } forms[] = {{818, 55, 246, 262}, {779, 19, 181, 185}};
  for (const auto& [version, p1_offset, value_offset, least_size] : forms) {
    infobase_->version = version;
    Must(Kbx_WriteLevel(infobase_, &TEXT_LEVEL, &formats.header, &formats.paragraph,
                        &formats.character));
    const uint32_t id = GetNamedResourceId(*infobase_, "0", CLASS_LEVEL_FORMAT);
    const StreamData stored = ReadNamedResource(*infobase_, id);
    ASSERT_EQ(stored.size(), 262u);
    EXPECT_EQ(stored[p1_offset], 7);
    EXPECT_EQ(LoadU32(stored, value_offset), 0x11223344u);

    Formats read;
    // The short size comes first, since the last read must succeed and fill `read` for the
    // comparison below. Each cut is taken from the full copy in `stored`, so the second write
    // brings the missing byte back.
    for (const size_t size : {least_size - 1, least_size}) {
      WriteNamedResource(*infobase_, id, ByteView(stored).first(size));
      EXPECT_EQ(
          Kbx_ReadLevel(infobase_, &TEXT_LEVEL, &read.header, &read.paragraph, &read.character),
          size < least_size ? STATUS_FAILED : STATUS_OK);
    }
    // The error text is still that of the short read; the successful read after it has not cleared
    // it.
    EXPECT_STREQ(Kbx_GetError(),
                 "An infobase element is not the right size.  The file is corrupt.");
    EXPECT_EQ(std::tuple(read.header.kind, read.header.value, read.paragraph.p1),
              std::tuple(1, 0x11223344, 7));
  }
}

TEST_F(Items, ParagraphFormatsNeedFullMasksAndAtMostFortyStops) {
  Formats bad[3];
  // One fault in each entry, with everything else at its default, so no refusal can hide behind
  // another.
  bad[0].paragraph.mask = bad[1].character.mask = 1;
  bad[2].paragraph.stop_count = KBX_MAX_TAB_STOPS + 1;
  for (const auto& [header, paragraph, character] : bad) {
    EXPECT_EQ(Kbx_AddParaStyle(infobase_, "x", &header, &paragraph, &character, nullptr),
              STATUS_FAILED);
    EXPECT_EQ(
        Kbx_AddLevel(infobase_, "x", "Normal Level", &header, &paragraph, &character, nullptr),
        STATUS_FAILED);
    EXPECT_THAT(Kbx_GetError(), testing::HasSubstr("bad argument"));
  }
}

TEST_F(Items, LevelsAreListedByDepthHoweverMany) {
  // Opened before the levels are added, so it has to learn of them through the refresh further
  // down.
  VirezuduHandle* other_user = OpenAgain();
  Texts names = {"Top"};
  // The number in a name is its final depth: L2 is added first and moves down by one when Top goes
  // in before it. With Top and Normal Level that makes 41 levels.
  for (int depth = 2; depth <= 40; ++depth)
    AddLevel(names.emplace_back("L" + std::to_string(depth)));
  names.push_back("Normal Level");
  Formats f;
  Must(Kbx_AddLevel(infobase_, "Top", "L2", &f.header, &f.paragraph, &f.character, nullptr));
  Must(Kbx_Commit(infobase_));

  auto* levels = Get<IteratorHandle*>(Kbx_CreateLevelIterator, infobase_, "*");
  EXPECT_EQ(NamesOf(levels), names);
  // Place 39 before the last of 41 names is the second one.
  EXPECT_EQ(GetText(Kbx_Last, levels, 39), "L2");
  // No level is called L1; Find ignores case and stops at L10, the first name that begins that
  // way.
  EXPECT_EQ(GetText(Kbx_Find, levels, "l1"), "L10");
  Must(Kbx_RefreshVirezudu(other_user));
  for (uint32_t depth = 1; depth <= names.size(); ++depth) {
    const auto id = Get<ItemId>(Kbx_GetLevelID, other_user, names[depth - 1].c_str());
    EXPECT_EQ(Get<uint32_t>(Kbx_GetLevelDepth, other_user, &id), depth);
  }
  const ItemId unknown = {{999}};
  uint32_t depth = 0;
  EXPECT_EQ(Kbx_GetLevelDepth(infobase_, &unknown, &depth), STATUS_FAILED);
  EXPECT_STREQ(Kbx_GetError(), "Level ID 999:0:0:0 is invalid.");

  Must(Kbx_ReadLevel(infobase_, &TEXT_LEVEL, &f.header, &f.paragraph, &f.character));
  EXPECT_STREQ(f.character.face_name, "Times New Roman");
  EXPECT_EQ(f.character.twips, 200);
}

TEST_F(Items, AFieldKeepsItsTypeAndOptions) {
  const auto format = Sized<CharFormat>();
  // Each field gets a different type along with its options, so an answer taken from the wrong
  // field shows up. This relies on four consecutive type numbers from FIELD_TYPE_INTEGER on.
  for (const uint32_t options : {0, 1, 2, 3}) {
    const auto id = Get<ItemId>(Kbx_AddField, infobase_, std::to_string(options).c_str(),
                                FIELD_TYPE_INTEGER + options, options, &format, nullptr);
    EXPECT_EQ(Get<uint32_t>(Kbx_GetFieldType, infobase_, &id), FIELD_TYPE_INTEGER + options);
    EXPECT_EQ(Get<uint32_t>(Kbx_GetFieldIndexOptions, infobase_, &id), options);
  }
}

TEST_F(Items, AreTakenBackWhenTheirFormatCannotBeStored) {
  const Formats f;
  ItemId id;
  // The name must not stay behind when its format finds no room: a later lookup has to answer that
  // there is no such item.
  FailNextRequest(*infobase_->Engine(), FE_CREATE_RESOURCE, FE_ERROR_NO_ROOM);
  EXPECT_EQ(Kbx_AddHighlighter(infobase_, "x", &f.character, &id), STATUS_FAILED);
  EXPECT_EQ(Kbx_GetHighlighterID(infobase_, "x", &id), STATUS_NOT_FOUND);
  FailNextRequest(*infobase_->Engine(), FE_CREATE_RESOURCE, FE_ERROR_NO_ROOM);
  // AddLevel reports the failure by throwing, where the export called above returns a status.
  EXPECT_THROW(AddLevel("x"), std::runtime_error);
  EXPECT_EQ(Kbx_GetLevelID(infobase_, "x", &id), STATUS_NOT_FOUND);
}

}  // namespace
}  // namespace kestrune::test
