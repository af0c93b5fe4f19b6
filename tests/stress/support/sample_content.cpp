/*
 * Sends a fixed sequence of content messages, each a code and two integers, to a sink that the
 * caller supplies. Writer turns pointers and texts into those integers, and the functions below
 * use it to send formats, links and a table. Many of the pointers lead to locals, so a sink must
 * use or copy what they point to before it returns.
 */
#include "tests/stress/support/sample_content.h"

#include <string>

#include "client/content/payload.h"

namespace kestrune::test {
namespace {

using client::EmptyRecord;

struct Writer {
  void Put(ContentCode code, const void* value1 = nullptr, const void* value2 = nullptr) const {
    sink(code, reinterpret_cast<uintptr_t>(value1), reinterpret_cast<uintptr_t>(value2));
  }
  void Text(std::string_view text, ContentCode code = CONTENT_TEXT) const {
    sink(code, reinterpret_cast<uintptr_t>(text.data()), text.size());
  }
  // A first value of 1 opens the range and 0 closes it, with the same item both times. The space
  // after it keeps neighbours apart: without it, "title 3" and "1903" would run together as "title
  // 31903".
  void Range(ContentCode code, const ItemId& item, std::string_view text) const {
    sink(code, 1, reinterpret_cast<uintptr_t>(&item));
    Text(text);
    Put(code, nullptr, &item);
    Text(" ");
  }
  void Link(ContentCode code, const void* data) const {
    Put(code, &items.link_style, data);
    // A popup's own text comes between the link and its anchor, and needs a group end of its own.
    if (code == CONTENT_POPUP_LINK) {
      Text("window");
      Put(CONTENT_GROUP_END);
    }
    Text("anchor ");
    Put(CONTENT_LINK_END);
  }

  // Only references are kept, so the items and the sink must outlive the writer.
  const SampleItems& items;
  const std::function<void(int, uintptr_t, uintptr_t)>& sink;
};

void WriteFormats(const Writer& out) {
  auto character = EmptyRecord<CharFormat>();
  auto paragraph = EmptyRecord<ParaFormat>();
  character.mask = paragraph.mask = KBX_ALL_ATTRIBUTES;
  character.bold = 1;
  character.face_name[0] = 'F';
  paragraph.stop_count = 2;
  out.Put(CONTENT_PARA_STYLE, &out.items.para_style);
  out.Put(CONTENT_PARA_FORMAT, &paragraph);
  out.Put(CONTENT_CHAR_STYLE, &out.items.char_style);
  out.Put(CONTENT_CHAR_FORMAT, &character);
  out.Text("The king's men, of the realm.");
  // The value here is a number and not a pointer, so the sink is called directly.
  out.sink(CONTENT_TAB, 2, 0);
  out.Text("opaque", CONTENT_CHAR_DATA);
  out.Put(CONTENT_LINE_BREAK);
  out.Put(CONTENT_PARAGRAPH_BREAK);
}

void WriteLinks(const Writer& out) {
  // Each of these structures starts with its own size.
  const JumpLinkData jump = {sizeof jump, 0, 0, {}, "", "here"};
  const QueryLinkData query = {sizeof query, 1, 7, {}, "Other", "the of", 1};
  const ObjectLinkData object = {sizeof object, 0, 0, {}, "", "", "", out.items.picture, 0};
  // Serves twice, for the popup link and for the plain group at the end.
  const GroupOpenData group = {sizeof group, "Remark", 10, 20};
  out.Put(CONTENT_JUMP_DESTINATION, "here");
  out.Put(CONTENT_BOOKMARK, "mark");
  out.Link(CONTENT_JUMP_LINK, &jump);
  out.Link(CONTENT_QUERY_LINK, &query);
  out.Link(CONTENT_OBJECT_LINK, &object);
  out.Link(CONTENT_PROGRAM_LINK, "program");
  out.Link(CONTENT_POPUP_LINK, &group);
  out.Put(CONTENT_GROUP_BEGIN, &group);
  out.Text("aside");
  out.Put(CONTENT_GROUP_END);
}

void WriteTable(const Writer& out) {
  auto table = EmptyRecord<TableFormat>();
  auto cell = EmptyRecord<CellFormat>();
  table.mask = cell.mask = KBX_ALL_ATTRIBUTES;
  table.width_count = 2;
  out.Put(CONTENT_TABLE_MARK);
  out.Put(CONTENT_TABLE_FORMAT, &table);
  out.sink(CONTENT_TABLE_VALUE, 1, 0);
  out.Put(CONTENT_CELL_FORMAT, &cell);
  out.Text("cell");
  for (auto code : {CONTENT_TABLE_BREAK_1, CONTENT_TABLE_BREAK_2, CONTENT_TABLE_BREAK_3}) {
    out.Put(code);
  }
}

}  // namespace

void WriteSampleContent(const SampleItems& items, uint32_t seed, bool with_table,
                        const std::function<void(int, uintptr_t, uintptr_t)>& sink) {
  const Writer out{items, sink};
  WriteFormats(out);
  // With seed 53 the fields hold "title 53", "1953", "53.25" and "3/4/1953".
  out.Range(CONTENT_FIELD, items.title, "title " + std::to_string(seed));
  out.Range(CONTENT_FIELD, items.year, std::to_string(1900 + seed));
  out.Range(CONTENT_FIELD, items.price, std::to_string(seed) + ".25");
  out.Range(CONTENT_FIELD, items.day, "3/4/" + std::to_string(1900 + seed));
  out.Range(CONTENT_HIGHLIGHTER, items.highlighter, "bright");
  WriteLinks(out);

  auto picture = EmptyRecord<EmbeddedObjectData>();
  picture.object = items.picture;
  out.Put(CONTENT_OBJECT, &picture);
  out.sink(CONTENT_OBJECT_VALUE, 1, 0);
  if (with_table) WriteTable(out);
}

}  // namespace kestrune::test
