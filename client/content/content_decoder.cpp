/*
 * Walks through a record's content and raises messages for what it finds, through a
 * ContentDelivery that decides whether they reach the callback. At each step Run passes the hit
 * and excerpt boundaries, then sends a run of text or decodes one unit. Character and paragraph
 * attributes gather in formats_; a note or popup puts the outer set on a stack and starts afresh,
 * and its end brings the outer set back. Decoding ends at the end token or once the callback has
 * answered 0.
 */
#include "client/content/content_decoder.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "client/content/content_delivery.h"
#include "client/content/format_items.h"
#include "client/content/layouts.h"
#include "client/content/link_items.h"
#include "client/content/table_items.h"

namespace kestrune::client {

using namespace protocol;
namespace {

constexpr uint32_t MAX_TEXT_RUN = 512;

// One decoding. Notes and popups are kept on a stack of its own, so it never recurses.
class ContentDecodeState {
 public:
  ContentDecodeState(Catalog& catalog, ByteView content, ContentDelivery& out)
      : catalog_(catalog), reader_(catalog, content), out_(out) {}

  void Run() {
    while (!out_.Stopped()) {
      // Boundaries go first, so that a hit that reaches to the very end of the content is closed
      // before Finish.
      const uint32_t to_boundary = out_.PassBoundaries(reader_.Position());
      if (reader_.Peek() == TOKEN_END_OF_CONTENT) return Finish();
      if (IsTextByte(reader_.Peek())) {
        // Text stops at the next boundary, so that a hit message falls between two runs: at
        // position 100 with a boundary at 130, at most 30 bytes are taken. With no boundary near,
        // the limit is 512.
        const ByteView text = reader_.NextText(std::min(to_boundary, MAX_TEXT_RUN));
        out_.RaiseInText(CONTENT_TEXT, text.data(), text.size());
      } else {
        DecodeUnit(reader_.Next());
      }
    }
  }

 private:
  // Each group begins with nothing set.
  struct Formats {
    CharFormat character = EmptyRecord<CharFormat>();
    ParaFormat paragraph = EmptyRecord<ParaFormat>();
  };

  // The unit has already been read, so a lead without a case here is skipped and decoding goes on
  // behind it.
  void DecodeUnit(const Unit& unit) {
    switch (unit.lead) {
      case TOKEN_HEADING_TOGGLE: return out_.ToggleHeading();
      case TOKEN_TAB: return out_.RaiseInText(CONTENT_TAB, 1);
      case TOKEN_LINE_BREAK: return out_.RaiseInText(CONTENT_LINE_BREAK, 1);
      case TOKEN_PARAGRAPH_BREAK: return EndParagraph(CONTENT_PARAGRAPH_BREAK, 1);
      case TOKEN_TABLE_BREAK_1: return EndParagraph(CONTENT_TABLE_BREAK_1, 0);
      case TOKEN_TABLE_BREAK_2: return EndParagraph(CONTENT_TABLE_BREAK_2, 0);
      case TOKEN_TABLE_BREAK_3: return EndParagraph(CONTENT_TABLE_BREAK_3, 0);
      case TOKEN_GROUP_END:
        // With no group open, the same token is a mark of its own and closes nothing.
        return outer_formats_.empty() ? out_.RaiseInAllContent(CONTENT_END_MARK) : EndGroup();
      case TAG_ITEM_RANGE: return DecodeRange(unit);
      case TAG_CHARACTER: return DecodeCharacterItem(unit);
      case TAG_PARAGRAPH: return DecodeParagraphItem(unit);
      case TAG_LINK: return DecodeLink(unit);
      case TAG_OBJECT: return DecodeObject(unit);
      case TAG_TABLE: return DecodeTableItem(unit);
    }
  }

  void Finish() {
    while (!outer_formats_.empty()) EndGroup();
    RaiseParaFormat();
    out_.Finish();
  }

  // Paragraph attributes are gathered as they come and raised as one message just before the
  // paragraph's break. The record is then emptied, so that nothing carries over to the next
  // paragraph.
  void RaiseParaFormat() {
    if (formats_.paragraph.mask == 0) return;
    out_.RaiseInAllContent(CONTENT_PARA_FORMAT, &formats_.paragraph);
    formats_.paragraph = EmptyRecord<ParaFormat>();
  }

  void EndParagraph(ContentCode code, int value) {
    RaiseParaFormat();
    out_.RaiseInText(code, value);
  }

  GroupOpenData ReadGroup(PayloadReader& in) const {
    auto group = EmptyRecord<GroupOpenData>();
    GroupLayout(in, group, catalog_.IsOlderForm());
    return group;
  }

  // The depth is checked before the push, so MAX_GROUP_DEPTH groups may be open at once and the
  // next one throws. Only the outermost group is reported to out_, which has room for a single
  // saved state.
  void BeginGroup() {
    if (outer_formats_.size() == MAX_GROUP_DEPTH) Fail(CLIENT_ERR_BAD_VMX);
    if (outer_formats_.empty()) out_.EnterGroups();
    outer_formats_.push_back(std::exchange(formats_, {}));
  }

  // The order matters: the group's own paragraph format goes out before formats_ is overwritten,
  // and the hit boundary is passed while out_ still counts as inside the group.
  void EndGroup() {
    RaiseParaFormat();
    PassGroupRangeEnd();
    formats_ = outer_formats_.back();
    outer_formats_.pop_back();
    if (outer_formats_.empty()) out_.LeaveGroups();
    out_.RaiseInAllContent(CONTENT_GROUP_END);
  }

  // The range of notes or popups ends just behind the group. A hit on that whole range begins
  // inside the group, and so must end there too.
  void PassGroupRangeEnd() {
    // A copy of the reader looks ahead, so that reader_ stays in place if the next unit is
    // something else.
    const Unit next = UnitReader(reader_).Next();
    if (!next.Is(TAG_ITEM_RANGE, RANGE_END) || !catalog_.BuiltIn().IsGroup(next.item)) return;
    // Without the all-content option, a hit that began inside was not raised; passing its end
    // after LeaveGroups could raise an end that has no begin.
    out_.PassBoundaries(reader_.Position());
    reader_.Next();
  }

  void DecodeRange(const Unit& unit) {
    const BuiltInItems& built_in = catalog_.BuiltIn();
    if (unit.sub > RANGE_END || !out_.WantsFields() || built_in.IsGroup(unit.item)) return;
    const bool begins = unit.sub == RANGE_BEGIN;
    if (begins && unit.item == built_in.jump) return RaiseName(CONTENT_JUMP_DESTINATION, unit.name);
    if (begins && unit.item == built_in.bookmark) return RaiseName(CONTENT_BOOKMARK, unit.name);

    const ItemId item = MakeItemId(unit.item);
    const std::optional<ItemKind> kind = catalog_.KindOf(unit.item);
    if (kind == ItemKind::FIELD) out_.PassField(begins, item);
    if (kind == ItemKind::HIGHLIGHTER) out_.RaiseInAllContent(CONTENT_HIGHLIGHTER, begins, &item);
  }

  void RaiseName(ContentCode code, ByteView stored) {
    std::optional<std::string> name(AsText(stored).substr(0, MAX_KEPT_TEXT));
    // The older form stores a number in decimal digits instead of the name: "17" becomes 17, which
    // the catalog turns into a name. Digits that cannot be read leave 0, and without a name there
    // is no message.
    if (catalog_.IsOlderForm()) {
      uint32_t id = 0;
      std::from_chars(name->data(), name->data() + name->size(), id);
      name = catalog_.TryNameOf(id);
    }
    if (name) out_.RaiseInAllContent(code, name->c_str());
  }

  void DecodeCharacterItem(const Unit& unit) {
    if (!out_.WantsAllContent()) return;
    if (unit.sub == CHARACTER_STYLE) {
      const ItemId style = MakeItemId(ReadShortId(unit.payload));
      out_.RaiseInAllContent(CONTENT_CHAR_STYLE, unit.payload.empty() ? nullptr : &style);
    } else if (unit.sub == CHARACTER_DATA) {
      out_.RaiseInAllContent(CONTENT_CHAR_DATA, unit.payload.data(), unit.payload.size());
    } else if (ApplyCharAttribute(catalog_, unit, formats_.character)) {
      out_.RaiseInAllContent(CONTENT_CHAR_FORMAT, &formats_.character);
    }
  }

  // Unlike character items, these are decoded even when all content is not wanted: a note must
  // still be opened as a group, or its text would pass for the record's own.
  void DecodeParagraphItem(const Unit& unit) {
    if (unit.sub == PARAGRAPH_STYLE) {
      const ItemId style = MakeItemId(ReadShortId(unit.payload));
      out_.RaiseInAllContent(CONTENT_PARA_STYLE, &style);
    } else if (unit.sub == PARAGRAPH_GROUP_OPEN) {
      PayloadReader in(unit.payload);
      const GroupOpenData note = ReadGroup(in);
      out_.RaiseInAllContent(CONTENT_GROUP_BEGIN, &note);
      BeginGroup();
    } else {
      ApplyParaAttribute(unit, formats_.paragraph);
    }
  }

  void DecodeLink(const Unit& unit) {
    PayloadReader in(unit.payload);
    const ItemId style = MakeItemId(in.Take<uint32_t>());
    const auto raise = [&](ContentCode code, const void* link) {
      out_.RaiseInAllContent(code, &style, link);
    };
    switch (unit.sub) {
      case LINK_END: return out_.RaiseInAllContent(CONTENT_LINK_END);
      case LINK_JUMP: {
        auto link = EmptyRecord<JumpLinkData>();
        if (ReadJumpLink(catalog_, in, link)) raise(CONTENT_JUMP_LINK, &link);
        return;
      }
      case LINK_QUERY: {
        auto link = EmptyRecord<QueryLinkData>();
        std::string query;
        if (ReadQueryLink(catalog_, in, link, query)) raise(CONTENT_QUERY_LINK, &link);
        return;
      }
      case LINK_OBJECT: {
        auto link = EmptyRecord<ObjectLinkData>();
        if (ReadObjectLink(catalog_, in, link)) raise(CONTENT_OBJECT_LINK, &link);
        return;
      }
      case LINK_POPUP: {
        const GroupOpenData popup = ReadGroup(in);
        raise(CONTENT_POPUP_LINK, &popup);
        // The message goes out first, since the popup's content follows as a group, up to its
        // TOKEN_GROUP_END.
        return BeginGroup();
      }
      // The temporary string lives until raise returns, so the callback must copy what it wants to
      // keep.
      case LINK_PROGRAM: return raise(CONTENT_PROGRAM_LINK, ReadProgramLink(in).c_str());
    }
  }

  void DecodeObject(const Unit& unit) {
    PayloadReader in(unit.payload);
    if (unit.sub == OBJECT_EMBEDDED) {
      const EmbeddedObjectData object = ReadEmbeddedObject(catalog_, in);
      out_.RaiseInText(CONTENT_OBJECT, &object);
    } else if (unit.sub == OBJECT_VALUE) {
      out_.RaiseInText(CONTENT_OBJECT_VALUE, in.Take<uint8_t>());
    }
  }

  void DecodeTableItem(const Unit& unit) {
    switch (unit.sub) {
      case TABLE_MARK: return out_.RaiseInText(CONTENT_TABLE_MARK);
      case TABLE_FORMAT: {
        const TableFormat table = DecodeTableFormat(unit.payload);
        return out_.RaiseInAllContent(CONTENT_TABLE_FORMAT, &table);
      }
      case TABLE_VALUE:
        return out_.RaiseInAllContent(CONTENT_TABLE_VALUE, DecodeTableValue(unit.payload));
      case TABLE_CELL: {
        const CellFormat cell = DecodeCellFormat(unit.payload);
        return out_.RaiseInAllContent(CONTENT_CELL_FORMAT, &cell);
      }
    }
  }

  Catalog& catalog_;
  UnitReader reader_;
  ContentDelivery& out_;
  Formats formats_;
  std::vector<Formats> outer_formats_;  // One for each open note or popup.
};

}  // namespace

void DecodeContent(Catalog& catalog, ByteView content, const ReadOptions* options,
                   const RangeList& hits, const RangeList& excerpts, ContentCallback callback,
                   void* user_value) {
  ContentDelivery delivery(options, hits, excerpts, callback, user_value);
  ContentDecodeState(catalog, content, delivery).Run();
}

}  // namespace kestrune::client
