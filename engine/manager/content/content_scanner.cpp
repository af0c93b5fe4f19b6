/*
 * Takes a content stream apart as it arrives and reports its words and typed values to a sink,
 * under the items that enclose them. Feed sorts the bytes into item headers, payload to skip, text
 * and tokens; the text gathers in a buffer that FlushWord cuts into words. The stack of open items
 * decides who gets a word, and ItemsChanged renews what is derived from it. Text must be flushed
 * before a range opens or closes, so that its words count for the items they stood in.
 */
#include "engine/manager/content/content_scanner.h"

#include <algorithm>

#include "engine/manager/content/record_reader.h"
#include "engine/manager/language/language.h"
#include "engine/manager/language/pictures.h"
#include "engine/manager/language/text_model.h"
#include "platform/system/ascii.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint32_t HEADING = 0;  // No real item has this ID.
// The heading collects its text but gets no words: FindWordItems passes over it to the items
// around it.
constexpr ItemIndexing HEADING_INDEXING{0, INDEX_NO_WORDS | INDEX_VALUE};
constexpr uint8_t FIRST_SEPARATOR_TOKEN = 4;
constexpr uint16_t FIRST_FORMAT_WITH_INDEX_FLAGS = 16;

std::string_view WithoutTrailingBlanks(std::string_view text) {
  // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves an
  // empty view.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

ContentScanner::ContentScanner(ContentSink& sink, const Language& language, const TextModel& model,
                               uint32_t text_item, uint16_t format, ByteHistogram* histogram)
    : sink_(sink),
      language_(language),
      rule_(model.Rule()),
      text_item_(text_item),
      format_(format),
      histogram_(histogram) {}

void ContentScanner::Begin() {
  open_items_.clear();
  in_heading_ = false;
  item_start_size_ = payload_left_ = text_size_ = 0;
  sink_.EnterField(text_item_);
  // What the sink says of this item is not used. It gets the default indexing, so plain words
  // count for it.
  OpenRange(text_item_, {});
}

void ContentScanner::Feed(ByteView bytes) {
  if (histogram_) {
    for (const uint8_t byte : bytes) ++(*histogram_)[byte];
  }
  while (!bytes.empty() && !sink_.Satisfied()) {
    size_t taken = 1;
    // Payload comes first, as its bytes may look like tags or text. A header under way comes next,
    // since only its first byte has to be a tag.
    if (payload_left_ != 0) {
      taken = SkipPayload(bytes);
    } else if (item_start_size_ != 0 || IsTagByte(bytes.front())) {
      TakeItemByte(bytes.front());
    } else if (IsTextByte(bytes.front())) {
      taken = TakeText(bytes);
    } else {
      TakeToken(bytes.front());
    }
    bytes = bytes.subspan(taken);
  }
}

void ContentScanner::Finish() {
  // The last word must go out while its items are still open.
  FlushWord(0);
  // Innermost first, so that an item's whole text still reaches the items around it.
  while (!open_items_.empty()) CloseRange(open_items_.size() - 1);
}

void ContentScanner::Scan(RecordReader& reader) {
  Begin();
  // A satisfied sink ends the scan without Finish, so open items give no values. Begin clears what
  // is left of them.
  while (!sink_.Satisfied()) {
    const ByteView piece = reader.ReadPiece();
    if (piece.empty()) return Finish();
    Feed(piece);
  }
}

// ---- The units of the stream ----

size_t ContentScanner::TakeText(ByteView bytes) {
  // There is room for at least one byte here, as a full buffer is flushed down to 126 bytes at
  // most.
  const size_t limit = std::min(bytes.size(), TEXT_CAPACITY - text_size_);
  const uint8_t* const lower = language_.LowerCaseMap().data();
  uint8_t* const lowered = &lowered_[text_size_];
  size_t count = 0;
  for (; count < limit && IsTextByte(bytes[count]); ++count) lowered[count] = lower[bytes[count]];
  StoreBytes(text_, text_size_, bytes.first(count));
  text_size_ += count;
  // Each word is cut with 127 bytes in sight: the loop goes on while more than 126 are left.
  if (text_size_ == TEXT_CAPACITY) FlushWord(MAX_WORD - 1);
  return count;
}

void ContentScanner::TakeItemByte(uint8_t byte) {
  item_start_[item_start_size_++] = byte;
  const ByteView start(item_start_.data(), item_start_size_);
  const auto header = ReadItemHeader(start);
  if (!header) return;
  // For a range, the ID at the front of the payload is awaited as well. Other items have their
  // whole payload skipped.
  const size_t id_size =
      header->tag == TAG_ITEM_RANGE ? std::min<size_t>(header->payload_length, MAX_ID_SIZE) : 0;
  if (start.size() < header->size + id_size) return;

  item_start_size_ = 0;
  // Set before any return below, so that the rest is skipped whatever the item is. A payload of 6
  // bytes with an ID of 4 leaves 2.
  payload_left_ = header->payload_length - id_size;
  const uint32_t item = ReadShortId(start.last(id_size));
  if (item == 0) return;
  if (header->sub == RANGE_BEGIN) {
    BeginRange(item);
  } else {
    EndRange(item);
  }
}

size_t ContentScanner::SkipPayload(ByteView bytes) {
  const size_t count = std::min(bytes.size(), payload_left_);
  payload_left_ -= count;
  return count;
}

void ContentScanner::TakeToken(uint8_t token) {
  if (token == TOKEN_HEADING_TOGGLE) {
    ToggleHeading();
  } else if (token >= FIRST_SEPARATOR_TOKEN && language_.SeparatorMask() >> token & 1) {
    TakeText(AsBytes(" "));
  }
}

// ---- The open items ----

void ContentScanner::BeginRange(uint32_t item) {
  ItemIndexing indexing = sink_.EnterField(item);
  // In the older formats any option comes down to INDEX_SEPARATE alone: flags of 0x6 become 0x1.
  // The value type is looked at afterwards, so typed items keep their value there too.
  if (format_ < FIRST_FORMAT_WITH_INDEX_FLAGS && indexing.flags != 0)
    indexing.flags = INDEX_SEPARATE;
  if (indexing.value_type != VALUE_TEXT) indexing.flags |= INDEX_NO_WORDS | INDEX_VALUE;
  // The text in front of the range is reported with the items open so far. The sink has heard
  // EnterField by then, so that call does not mark the place between two words.
  FlushWord(0);
  OpenRange(item, indexing);
}

// Ranges may overlap, so the one that ends need not be the innermost.
void ContentScanner::EndRange(uint32_t item) {
  // Searched from the inside, so that of an item open twice the inner range ends. An end without
  // an open range changes nothing and does not cut a word in two.
  for (size_t depth = open_items_.size(); depth-- > 0;) {
    if (open_items_[depth].item != item) continue;
    FlushWord(0);
    return CloseRange(depth);
  }
}

void ContentScanner::ToggleHeading() {
  in_heading_ = !in_heading_;
  FlushWord(0);
  if (in_heading_) {
    OpenRange(HEADING, HEADING_INDEXING);
  } else {
    EndRange(HEADING);
  }
}

void ContentScanner::OpenRange(uint32_t item, ItemIndexing indexing) {
  // A range beyond the limit is not opened, and its words go to the items around it.
  if (open_items_.size() == MAX_OPEN_ITEMS) return;
  open_items_.push_back({item, indexing, {}});
  ItemsChanged();
}

void ContentScanner::CloseRange(size_t depth) {
  // This comes before the erasing, as the items around are found by their depth.
  if (open_items_[depth].Collects()) CommitFieldValue(depth);
  open_items_.erase(open_items_.begin() + static_cast<ptrdiff_t>(depth));
  ItemsChanged();
}

void ContentScanner::ItemsChanged() {
  // Both results are kept because FlushWord needs them for every word. They must be renewed after
  // any change to the open items or their flags.
  FindWordItems(open_items_.size(), word_items_);
  collecting_ = std::ranges::any_of(open_items_, &OpenItem::Collects);
}

// The items that a word belongs to when it stands inside the outermost `depth` open items. One that
// is open twice counts once, or a phrase matcher would see each of its words twice.
void ContentScanner::FindWordItems(size_t depth, std::vector<uint32_t>& items) const {
  items.clear();
  while (depth-- > 0) {
    const OpenItem& open = open_items_[depth];
    if (!open.Has(INDEX_NO_WORDS) && std::ranges::find(items, open.item) == items.end()) {
      items.push_back(open.item);
    }
    // Such an item still gets the word itself. With B, marked INDEX_WHOLE_TEXT, inside A and C
    // inside B, a word in C counts for C and B; A gets the text of B as one word when B is
    // committed.
    if (open.Has(INDEX_SEPARATE | INDEX_WHOLE_TEXT)) break;
  }
}

// ---- Words and values ----

// Takes words, and the bytes between them, off the front of the text until `keep` bytes at most are
// left. With MAX_WORD bytes in sight, a word cannot depend on text that has yet to arrive.
void ContentScanner::FlushWord(size_t keep) {
  const size_t size = text_size_;
  size_t at = 0;
  while (size - at > keep) {
    // While an item collects, nothing may be skipped, as its value needs all the bytes.
    if (!sink_.Awaited().empty() && !collecting_) {
      at = SkipToAwaited(at);
      if (size - at <= keep) break;
    }
    const size_t length = rule_.WordLength({&text_[at], std::min(size - at, MAX_WORD)});
    // A length of 0 means that no word begins here. One byte is taken all the same, so the loop
    // always moves on.
    const size_t taken = std::max<size_t>(length, 1);
    if (length != 0 || single_characters_) {
      ReportWord(AsText({&lowered_[at], taken}), word_items_);
      if (sink_.Satisfied()) {
        // The rest of the record is of no use now, and Feed takes no more of it.
        text_size_ = 0;
        return;
      }
    }
    // Values are collected as written, since the heading keeps its capitals. This may close off a
    // full item and so change the items of the next word.
    if (collecting_) AppendFieldText(AsText({&text_[at], taken}));
    at += taken;
  }
  // The tail moves to the front of both buffers alike, so that one index means the same character
  // in each.
  text_size_ = size - at;
  StoreBytes(text_, 0, ByteView(text_).subspan(at, text_size_));
  StoreBytes(lowered_, 0, ByteView(lowered_).subspan(at, text_size_));
}

// A place from which the words are found as they would be from `at`, with none that the sink awaits
// in between: one behind a byte that is never part of a word.
size_t ContentScanner::SkipToAwaited(size_t at) const {
  const std::string_view text = AsText({lowered_.data(), text_size_});
  // The awaited text may stand inside a word. With "cat" awaited in "the concat", it is found at
  // 7, and the place moves back to 4 if a blank is never in a word. If nothing is found, the
  // search starts from the end, which keeps a last word that is still incomplete.
  size_t place = std::min(text.find(sink_.Awaited(), at), text.size());
  while (place > at && !rule_.IsNeverInWord(text_[place - 1])) --place;
  return place;
}

inline void ContentScanner::ReportWord(std::string_view word, const std::vector<uint32_t>& items) {
  if (items.empty()) return;
  sink_.PlaceWord(word);
  for (const uint32_t item : items) sink_.AddWord(item);
  sink_.EndWord();
}

void ContentScanner::AppendFieldText(std::string_view text) {
  for (size_t depth = open_items_.size(); depth-- > 0;) {
    OpenItem& open = open_items_[depth];
    if (open.Collects()) {
      // The subtraction cannot wrap, as an item that reaches 128 bytes stops collecting. With 120
      // bytes collected, a word of 12 adds its first 8.
      open.text += text.substr(0, MAX_ITEM_TEXT - open.text.size());
      if (open.text.size() == MAX_ITEM_TEXT) {
        CommitFieldValue(depth);
        // Cleared only after the commit, which reads these flags. The value is thus reported once,
        // and without INDEX_WHOLE_TEXT the later words may reach the items around.
        open.indexing.flags &= ~(INDEX_WHOLE_TEXT | INDEX_VALUE);
        ItemsChanged();
      }
    }
    if (open.Has(INDEX_SEPARATE)) break;
  }
}

void ContentScanner::CommitFieldValue(size_t depth) {
  const OpenItem& open = open_items_[depth];
  const std::string_view text = Trim(open.text);
  if (text.empty()) return;
  // The heading takes the untrimmed text, so blanks at its front are kept.
  if (open.item == HEADING) return sink_.AddText(WithoutTrailingBlanks(open.text));
  if (open.Has(INDEX_WHOLE_TEXT) && !open.Has(INDEX_SEPARATE)) {
    std::vector<uint32_t> items;
    // Only the items outside this one are asked for, as `depth` leaves it out.
    FindWordItems(depth, items);
    ReportWord(language_.ToLower(text), items);
  }
  if (open.Has(INDEX_VALUE)) ReportValue(open.item, open.indexing.value_type, text);
}

void ContentScanner::ReportValue(uint32_t item, uint16_t value_type, std::string_view text) {
  switch (value_type) {
    case VALUE_TEXT: return ReportWord(language_.ToLower(text), {item});
    case VALUE_INTEGER: return sink_.AddLongValue(item, ParseIntegerText(language_, text));
    case VALUE_NUMBER: return sink_.AddNumberValue(item, ParseNumberText(language_, text));
    case VALUE_TIME: return sink_.AddLongValue(item, ParseTimeText(language_, text));
    case VALUE_DATE:
      // A date of 0 is not reported, while the other types report whatever their parser gives.
      if (const int32_t date = ParseDateText(language_, sink_.DatePictureOf(item), text)) {
        sink_.AddLongValue(item, date);
      }
  }
}

}  // namespace kestrune::engine
