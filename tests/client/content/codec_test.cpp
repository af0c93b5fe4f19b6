#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "client/content/content_decoder.h"
#include "client/content/content_encoder.h"
#include "client/content/packed_formats.h"
#include "client/content/payload.h"
#include "tests/client/content/fake_catalog.h"
#include "tests/client/content/markup.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace client;
using testing::ElementsAre;
using testing::HasSubstr;

// A message that owns what it points to.
struct Message {
  struct Value {
    Value(int n = 0) : number(n) {}
    Value(uintptr_t n) : number(n) {}
    Value(std::string data) : bytes(std::move(data)) {}
    Value(const char* text) : bytes(text) {}
    template <typename Record>
    requires std::is_class_v<Record> Value(const Record& record)
        : bytes(std::string(reinterpret_cast<const char*>(&record), sizeof record)) {}

    uintptr_t Passed() const { return bytes ? Address(bytes->c_str()) : number; }
    bool operator==(const Value&) const = default;

    uintptr_t number = 0;
    std::optional<std::string> bytes;
  };

  bool operator==(const Message&) const = default;

  int code;
  Value first = {}, second = {};
  std::string query = {};  // Of a query link.
};

void PrintTo(const Message& message, std::ostream* out) {
  *out << message.code << ": " << testing::PrintToString(message.first.bytes)
       << message.first.number << ", " << testing::PrintToString(message.second.bytes)
       << message.second.number;
}

using Messages = std::vector<Message>;

Message Text(const std::string& text) { return {CONTENT_TEXT, text, text.size()}; }

Message Copy(int code, uintptr_t a, uintptr_t b) {
  switch (code) {
    case CONTENT_TEXT:
    case CONTENT_CHAR_DATA: return {code, std::string(&At<char>(a), b), b};
    case CONTENT_FIELD:
    case CONTENT_HIGHLIGHTER: return {code, a, At<ItemId>(b)};
    case CONTENT_CHAR_STYLE:
    case CONTENT_PARA_STYLE: return a ? Message{code, At<ItemId>(a)} : Message{code};
    case CONTENT_CHAR_FORMAT: return {code, At<CharFormat>(a)};
    case CONTENT_PARA_FORMAT: return {code, At<ParaFormat>(a)};
    case CONTENT_TABLE_FORMAT: return {code, At<TableFormat>(a)};
    case CONTENT_CELL_FORMAT: return {code, At<CellFormat>(a)};
    case CONTENT_JUMP_DESTINATION:
    case CONTENT_BOOKMARK: return {code, &At<char>(a)};
    case CONTENT_JUMP_LINK: return {code, At<ItemId>(a), At<JumpLinkData>(b)};
    case CONTENT_OBJECT_LINK: return {code, At<ItemId>(a), At<ObjectLinkData>(b)};
    case CONTENT_POPUP_LINK: return {code, At<ItemId>(a), At<GroupOpenData>(b)};
    case CONTENT_PROGRAM_LINK: return {code, At<ItemId>(a), &At<char>(b)};
    case CONTENT_OBJECT: return {code, At<EmbeddedObjectData>(a)};
    case CONTENT_GROUP_BEGIN: return {code, At<GroupOpenData>(a)};
    case CONTENT_QUERY_LINK: {
      Message link{code, At<ItemId>(a), At<QueryLinkData>(b), At<QueryLinkData>(b).query};
      link.second.bytes->replace(offsetof(QueryLinkData, query), sizeof(char*), sizeof(char*), 0);
      return link;
    }
    default: return {code, a, b};
  }
}

// An API record that `fill` has set up.
template <typename Record>
Record Make(void (*fill)(Record&)) {
  auto record = EmptyRecord<Record>();
  fill(record);
  return record;
}

template <typename Link>
Link External(Link link, bool older_form) {
  link.external = 1;
  link.external_value = older_form ? 0 : 0x01020304;
  SetFieldText(link.infobase_name, "Other");
  return link;
}

// With a different number in each field that the form keeps.
void FillBorder(auto& record, bool older_form) {
  int32_t n = 0;
  for (EdgeFormat& edge : record.edges) {
    ++n;
    edge = {-n, 10 * n, older_form ? 0xABCDEFu : 0xABCD00u + n, older_form ? 0u : 100u + n};
  }
  record.shading = {older_form ? 1u : 7u, 0x01445566, older_form ? 0 : 0x778899u};
}

ParaFormat FullParaFormat(bool older_form) {
  auto format = EmptyRecord<ParaFormat>();
  format.mask = older_form ? 0x7FFF : 0x1FFFF;
  format.p1 = 200, format.p2 = -2, format.p3 = 3, format.p4 = -4, format.p5 = 5;
  format.p6 = -6, format.p7 = 7, format.p8 = -8, format.p9 = 9;
  format.stop_count = KBX_MAX_TAB_STOPS;
  for (int i = 0; i < KBX_MAX_TAB_STOPS; ++i) {
    format.stops[i].position = 100 * i - 5, format.stops[i].kind = i;
  }
  FillBorder(format, older_form);
  format.f2 = !older_form;
  return format;
}

CharFormat FullCharFormat() {
  return Make<CharFormat>([](CharFormat& format) {
    format.mask = 0x1FFF;
    format.bold = format.underline = format.flag8 = 1;
    SetFieldText(format.face_name, "Courier");
    format.font_a = 3, format.font_b = 4, format.twips = 240, format.value = -7;
    format.colour1 = 0x11223344, format.colour2 = 0x55667788;
  });
}

const ItemId STYLE = {{0x123456}};
const auto GROUP = EmptyRecord<GroupOpenData>();
const auto BOLD = Make<CharFormat>([](CharFormat& f) { f.mask = CHAR_BOLD, f.bold = 1; });
const auto JUMP =
    Make<JumpLinkData>([](JumpLinkData& l) { SetFieldText(l.destination_name, "There"); });
const auto QUERY = Make<QueryLinkData>([](QueryLinkData& link) { link.option = 9; });
const auto OBJECT_LINK = Make<ObjectLinkData>(
    [](ObjectLinkData& link) { link.object = {{FakeCatalog::PICTURE}}, link.option = 2; });

class Codec : public testing::Test {
 protected:
  void Write(const Message& message) {
    uintptr_t second = message.second.Passed();
    QueryLinkData link;
    if (message.code == CONTENT_QUERY_LINK) {
      link = At<QueryLinkData>(second);
      link.query = message.query.c_str();
      second = Address(&link);
    }
    writer_.WriteContentMessage(message.code, message.first.Passed(), second);
  }

  Bytes Encode(const Messages& messages) {
    for (const Message& message : messages) Write(message);
    writer_.Flush();
    return std::exchange(stream_, {});
  }

  // Without the CONTENT_END, which it checks.
  Messages Decode(const Bytes& stream) {
    Messages read;
    const auto keep = [](void* messages, int code, uintptr_t a, uintptr_t b) {
      static_cast<Messages*>(messages)->push_back(Copy(code, a, b));
      return 1;
    };
    DecodeContent(catalog_, stream, nullptr, {}, {}, keep, &read);
    EXPECT_EQ(read.back().code, CONTENT_END);
    read.pop_back();
    return read;
  }

  FakeCatalog catalog_;
  Bytes stream_;
  ContentWriterState writer_{catalog_, [this](ByteView piece) {
                               EXPECT_LE(piece.size(), 512u);
                               AppendBytes(stream_, piece);
                             }};
};

class EachForm : public Codec, public testing::WithParamInterface<bool> {
 protected:
  EachForm() { catalog_.older_form = older_; }
  const bool older_ = GetParam();
};
INSTANTIATE_TEST_SUITE_P(Older, EachForm, testing::Bool());

TEST_P(EachForm, ReadsBackEveryMessage) {
  auto group = GROUP;
  SetFieldText(group.name, older_ ? "" : "Aside");
  group.g1 = 1000, group.g2 = 40000;
  auto object = EmptyRecord<EmbeddedObjectData>();
  object.object = {{FakeCatalog::PICTURE}}, object.width = 1440, object.height = -720;
  FillBorder(object, older_);
  auto far_object = External(EmptyRecord<ObjectLinkData>(), older_);
  SetFieldText(far_object.first_name, "Bitmap");
  SetFieldText(far_object.second_name, std::string(127, 'n'));
  far_object.option = 3;
  const ItemId title = {{FakeCatalog::TITLE}}, yellow = {{FakeCatalog::YELLOW}};

  const Messages messages = {
      {CONTENT_JUMP_LINK, STYLE, JUMP},  // Before its destination.
      {CONTENT_LINK_END},
      {CONTENT_JUMP_DESTINATION, "There"},
      {CONTENT_BOOKMARK, "Mark"},
      {CONTENT_HEADING_TOGGLE, 1},
      Text("caf\xE9"),
      {CONTENT_HEADING_TOGGLE, 0},
      {CONTENT_TAB, 1},
      {CONTENT_LINE_BREAK, 1},
      {CONTENT_END_MARK},
      {CONTENT_CHAR_DATA, std::string(300, '\x10'), 300},
      {CONTENT_FIELD, 1, title},
      {CONTENT_HIGHLIGHTER, 1, yellow},
      {CONTENT_FIELD, 0, title},
      {CONTENT_HIGHLIGHTER, 0, yellow},
      {CONTENT_CHAR_STYLE, STYLE},
      {CONTENT_CHAR_STYLE},
      {CONTENT_PARA_STYLE, STYLE},
      {CONTENT_PARA_FORMAT, FullParaFormat(older_)},
      {CONTENT_PARAGRAPH_BREAK, 1},
      {CONTENT_PARAGRAPH_BREAK, 1},
      {CONTENT_JUMP_LINK, STYLE, External(JUMP, older_)},
      {CONTENT_QUERY_LINK, STYLE, QUERY, "[L \00110\001 Book\001]"},
      {CONTENT_QUERY_LINK, STYLE, External(QUERY, older_), std::string(600, 'q')},
      {CONTENT_OBJECT_LINK, STYLE, OBJECT_LINK},
      {CONTENT_OBJECT_LINK, STYLE, far_object},
      {CONTENT_PROGRAM_LINK, STYLE, "browser http://example.org/"},
      {CONTENT_OBJECT, object},
      {CONTENT_OBJECT_VALUE, 200},
      {CONTENT_CHAR_FORMAT, BOLD},
      {CONTENT_GROUP_BEGIN, group},
      {CONTENT_CHAR_FORMAT, BOLD},  // A group starts afresh.
      {CONTENT_POPUP_LINK, STYLE, group},
      Text("inner"),
      {CONTENT_PARA_FORMAT, FullParaFormat(older_)},
      {CONTENT_GROUP_END},
      {CONTENT_GROUP_END},
      {CONTENT_CHAR_FORMAT, EmptyRecord<CharFormat>()},
  };
  EXPECT_THAT(Decode(Encode(messages)), testing::ElementsAreArray(messages));
}

TEST_P(EachForm, StoresOnlyTheCharacterAttributesThatChange) {
  CharFormat format = FullCharFormat();
  const Messages read = Decode(Encode({{CONTENT_CHAR_FORMAT, format}}));
  ASSERT_EQ(read.size(), 13u);
  EXPECT_EQ(read.back(), (Message{CONTENT_CHAR_FORMAT, format}));

  SetFieldText(format.face_name, "COURIER");
  format.bold = 2;
  EXPECT_EQ(Encode({{CONTENT_CHAR_FORMAT, format}}), Bytes{});
  format.mask &= ~CHAR_BOLD;
  format.twips = 0x1234;
  EXPECT_EQ(Encode({{CONTENT_CHAR_FORMAT, format}}), (Bytes{20, 1, 0, 20, 10, 2, 0x34, 0x12}));
}

TEST_F(Codec, ReadsBackTables) {
  auto table = EmptyRecord<TableFormat>();
  table.mask = 0x7FFF, table.width_count = 3, table.widths[0] = -1, table.widths[2] = 500;
  table.t1 = 1, table.t2 = -2, table.t3 = 3, table.t4 = -4, table.t5 = 5;
  FillBorder(table, false);
  auto cell = EmptyRecord<CellFormat>();
  cell.mask = 0x1CF0A, cell.k1 = -1, cell.k2 = 2, cell.k4 = 1;
  FillBorder(cell, false);
  const Messages messages = {{CONTENT_TABLE_MARK},        {CONTENT_TABLE_FORMAT, table},
                             {CONTENT_CELL_FORMAT, cell}, {CONTENT_TABLE_VALUE, 0x12340001},
                             {CONTENT_TABLE_VALUE, 2},    {CONTENT_TABLE_BREAK_1},
                             {CONTENT_TABLE_BREAK_2},     {CONTENT_TABLE_BREAK_3}};
  EXPECT_THAT(Decode(Encode(messages)), testing::ElementsAreArray(messages));

  catalog_.older_form = true;
  for (const Message& message : messages) {
    EXPECT_THAT(FailureOf([&] { Write(message); }), HasSubstr("Tables are not supported"));
  }
  EXPECT_EQ(Encode({}), Bytes{});
}

TEST_F(Codec, WritesTheDocumentedBytes) {
  const ItemId style = {{7}};
  const auto cell = Make<CellFormat>(
      [](CellFormat& c) { c.mask = 0x600, c.edges[1].measure1 = 2, c.edges[2].measure1 = 3; });
  const struct {
    bool older;
    Messages messages;
    Bytes bytes;
  } cases[] = {
      {false, {Text("a\tb\r"), {CONTENT_TAB, 0}, {CONTENT_TAB, 3}}, {'a', ' ', 'b', ' ', 8, 8, 8}},
      {false,
       {{CONTENT_TABLE_BREAK_1}, {CONTENT_PARAGRAPH_BREAK}, {CONTENT_LINE_BREAK}},
       {14, 9, 10}},
      {false, {{CONTENT_HIT, 1}, {CONTENT_LEVEL, style}, {CONTENT_GROUP_END}, {38}}, {}},
      {false,
       {{CONTENT_FIELD, 1, ItemId{{0x1234}}}, {CONTENT_FIELD, 0, ItemId{}}},
       {16, 0, 2, 0x34, 0x12, 16, 1, 1, 0}},
      {false, {{CONTENT_BOOKMARK, "a\x10"}}, {16, 0, 1, 5, 'a', ' ', 16, 1, 1, 5}},
      {true, {{CONTENT_JUMP_DESTINATION, "There"}}, {16, 0, 1, 4, '1', '0', '0', 16, 1, 1, 4}},
      {true, {{CONTENT_JUMP_LINK, style, JUMP}}, {22, 1, 12, 7, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0}},
      {false,
       {{CONTENT_JUMP_LINK, style, JUMP}},
       {22, 1, 10, 7, 0, 0, 0, 0, 'T', 'h', 'e', 'r', 'e'}},
      {false, {{CONTENT_QUERY_LINK, style, QUERY, "q"}}, {22, 2, 7, 7, 0, 0, 0, 0, 'q', 9}},
      {true,
       {{CONTENT_QUERY_LINK, style, QUERY, "q"}},
       {22, 2, 10, 7, 0, 0, 0, 0, 0, 0, 0, 9, 'q'}},
      {false,
       {{CONTENT_OBJECT_LINK, style, OBJECT_LINK}},
       {22, 3, 10, 7, 0, 0, 0, 0, 30, 0, 0, 0, 2}},
      {true, {{CONTENT_OBJECT_LINK, style, OBJECT_LINK}}, {22, 3,  17, 7, 0, 0,  0, 0, 0, 0,
                                                           0,  31, 0,  0, 0, 30, 0, 0, 0, 2}},
      {true, {{CONTENT_OBJECT, EmptyRecord<EmbeddedObjectData>()}}, {}},  // It has no class.
      {true, {{CONTENT_PROGRAM_LINK, style, "p"}}, {22, 5, 6, 7, 0, 0, 0, 'p', 0}},
      {false, {{CONTENT_TABLE_VALUE, 0x11223341}}, {24, 2, 6, 0x11, 0x41, 0x22, 0, 1, 0}},
      {false, {{CONTENT_CELL_FORMAT, cell}}, {24, 3, 24, 0, 6, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                                              0,  0, 0,  3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Only the outer of two notes has a range; the popup within has its own.
      {false,
       {{CONTENT_GROUP_BEGIN, GROUP},
        {CONTENT_GROUP_BEGIN, GROUP},
        {CONTENT_POPUP_LINK, style, GROUP},
        {CONTENT_END_MARK},
        {CONTENT_GROUP_END},
        {CONTENT_GROUP_END},
        {CONTENT_GROUP_END}},
       {21, 10, 4, 0, 0, 0, 0, 16, 0, 1, 2, 21, 10, 4, 0, 0, 0,  0,  22, 4, 8, 7,
        0,  0,  0, 0, 0, 0, 0, 16, 0, 1, 3, 11, 16, 1, 1, 3, 11, 11, 16, 1, 1, 2}},
  };
  for (const auto& [older, messages, bytes] : cases) {
    catalog_.older_form = older;
    EXPECT_EQ(Encode(messages), bytes) << testing::PrintToString(messages);
  }
}

TEST_F(Codec, GivesLongPayloadsATwoByteLength) {
  const auto header = [&](const Message& message) {
    const Bytes bytes = Encode({message});
    return Bytes(bytes.begin() + 2, bytes.begin() + 4);
  };
  EXPECT_THAT(header({CONTENT_PROGRAM_LINK, STYLE, std::string(600, 'p')}),
              ElementsAre(0x82, 0x03));
  // The name of five letters and a query of 100 come to 128 with the 23 of the rule.
  const auto far_query = External(QUERY, false);
  EXPECT_EQ(header({CONTENT_QUERY_LINK, STYLE, far_query, std::string(99, 'q')})[0], 115);
  EXPECT_THAT(header({CONTENT_QUERY_LINK, STYLE, far_query, std::string(100, 'q')}),
              ElementsAre(0x80, 116));
}

TEST_F(Codec, RefusesBadMessagesWithoutWritingAnything) {
  auto many_stops = FullParaFormat(false);
  ++many_stops.stop_count;
  for (const Message& message : Messages{{CONTENT_JUMP_LINK, STYLE, JumpLinkData{}},
                                         {CONTENT_QUERY_LINK, STYLE, QueryLinkData{}},
                                         {CONTENT_OBJECT_LINK, STYLE, ObjectLinkData{}},
                                         {CONTENT_GROUP_BEGIN, GroupOpenData{}},
                                         {CONTENT_PARA_FORMAT, many_stops},
                                         {CONTENT_CHAR_DATA, std::string(32768, 'd'), 32768},
                                         {CONTENT_TEXT, 0, 1},
                                         {CONTENT_FIELD, 1}}) {
    EXPECT_THAT(FailureOf([&] { Write(message); }), HasSubstr("bad argument")) << message.code;
  }
  EXPECT_EQ(Encode({}), Bytes{});
}

TEST_F(Codec, BoundsTheNestingOfGroups) {
  Bytes deep = Encode(Messages(MAX_GROUP_DEPTH, {CONTENT_GROUP_BEGIN, GROUP}));
  EXPECT_THAT(FailureOf([&] { Write({CONTENT_GROUP_BEGIN, GROUP}); }), HasSubstr("bad argument"));
  EXPECT_EQ(Decode(deep).size(), 2 * MAX_GROUP_DEPTH);  // The reader closes what was left open.
  AppendItem(deep, TAG_LINK, LINK_POPUP);
  EXPECT_THAT(FailureOf([&] { Decode(deep); }), HasSubstr("Invalid VMX"));
}

TEST_F(Codec, DeliversTextInRunsOf512) {
  EXPECT_THAT(Decode(Encode({Text(std::string(1300, 'x'))})),
              ElementsAre(Text(std::string(512, 'x')), Text(std::string(512, 'x')),
                          Text(std::string(276, 'x'))));
}

TEST_F(Codec, SkipsWhatItDoesNotKnowAndRefusesWhatIsCutShort) {
  EXPECT_THAT(Decode({3, 17, 0, 1, 'x', 24, 9, 2, 'x', 'x', 16, 0, 1, 99, 20, 15, 0, 'a', 15, 'x'}),
              ElementsAre(Text("a")));
  for (const Bytes& cut : {Bytes{20}, {20, 1, 0x80}, {20, 1, 2, 1}, {16, 0, 1, 4, 'a'}}) {
    EXPECT_THAT(FailureOf([&] { Decode(cut); }), HasSubstr("Invalid VMX"));
  }
}

TEST_F(Codec, DropsOlderMessagesWhoseNamesAreGone) {
  catalog_.older_form = true;
  const Bytes stream = Encode(
      {{CONTENT_BOOKMARK, "b"}, {CONTENT_JUMP_LINK, STYLE, JUMP}, Text("t"), {CONTENT_LINK_END}});
  catalog_.names.clear();
  EXPECT_THAT(Decode(stream), ElementsAre(Text("t"), Message{CONTENT_LINK_END}));
}

TEST_F(Codec, SaysNothingMoreOnceTheCallbackHasAnsweredZero) {
  int calls = 0;
  const auto stop = [](void* count, int, uintptr_t, uintptr_t) {
    return ++*static_cast<int*>(count) < 2 ? 1 : 0;
  };
  DecodeContent(catalog_, Bytes{'a', 9, 'b', 20}, nullptr, {}, {}, stop, &calls);
  EXPECT_EQ(calls, 2);
}

TEST(PackedFormats, KeepCharacterFormats) {
  FakeCatalog catalog;
  CharFormat format = FullCharFormat();
  const Bytes values = {3, 4, 240, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xF9, 0xFF};
  const auto with_values = [&](Bytes head) { return AppendBytes(head, values), head; };
  const auto same = [&](const CharFormat& read) { return Message::Value(read) == format; };

  Bytes packed(51), head = {0xFF, 0x1F, 0, 0, 0x85, 'C', 'o', 'u', 'r', 'i', 'e', 'r'};
  head.resize(37);
  StoreBytes(packed, 0, PackCharFormat(format));
  EXPECT_EQ(packed, with_values(head));
  EXPECT_TRUE(same(UnpackCharFormat(packed)));

  format.mask = KBX_ALL_ATTRIBUTES;
  packed.resize(21);
  StoreBytes(packed, 0, PackCharFormat21(catalog, format));
  EXPECT_EQ(packed, with_values({0xFF, 0xFF, 0x85, 100, 0, 0, 0}));
  EXPECT_TRUE(same(UnpackCharFormat21(catalog, packed)));

  packed.resize(19);
  StoreBytes(packed, 0, PackCharFormat19(catalog, format));
  EXPECT_TRUE(same(UnpackCharFormat19(catalog, packed)));
  packed[1] = 0;
  EXPECT_STREQ(UnpackCharFormat19(catalog, packed).face_name, "Times New Roman");
  packed[1] = 101;
  EXPECT_THROW(UnpackCharFormat19(catalog, packed), ClientFailure);
}

TEST(PackedFormats, KeepParagraphFormats) {
  Bytes packed(194);
  StoreBytes(packed, 0, PackParaFormat(FullParaFormat(false)));
  EXPECT_EQ(Message::Value(UnpackParaFormat(packed)), FullParaFormat(false));
  EXPECT_EQ(packed[21], 40);
  EXPECT_EQ(LoadU32(packed, 146), 0xABCD01u);
  EXPECT_EQ(LoadU32(packed, 188), 0x778899u);
  packed[21] = 255;
  EXPECT_EQ(UnpackParaFormat(packed).stop_count, 40u);

  ParaFormat older = FullParaFormat(true);
  older.mask = KBX_ALL_ATTRIBUTES;
  packed.resize(162);
  StoreBytes(packed, 0, PackParaFormat162(older));
  EXPECT_EQ(Message::Value(UnpackParaFormat162(packed)), older);
  EXPECT_EQ(LoadU16(packed, 138), 10);
  EXPECT_EQ(LoadU32(packed, 158), 0x01445566u);
}

}  // namespace
}  // namespace kestrune::test
