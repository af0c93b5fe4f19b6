// Gives each heading its jump destination, and leads the links to headings there.
#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

#include "document.h"
#include "windows_1252.h"

namespace kbxmake {
namespace {

// Works out in two passes where each jump link lands. The learning pass turns headings into
// anchors, the lower-case dashed form that links use, and numbers them from 1; ending it settles
// the links whose destination is known and marks those that must wait for a name. The leading pass
// meets the same blocks in the same order, gives headings their destinations and rewrites the
// links. It finds a heading's facts by counting, so a heading skipped or added between the passes
// would shift the numbers after it.
constexpr size_t MAX_DESTINATION = 127;

// How a link names a heading: "Read & search" is #read--search.
std::string Anchor(std::string_view heading) {
  constexpr unsigned char FIRST_ACCENTED = 0xC0, SMALL = 0x20, SHARP_S = 0xDF;
  std::string anchor;
  for (const unsigned char c : heading) {
    if (std::isalnum(c) || c == '_') anchor += static_cast<char>(std::tolower(c));
    if (c == ' ' || c == '-') anchor += '-';
    // In Windows-1252 an accented capital lies 0x20 below its small letter: 0xC9 becomes 0xE9.
    // Sharp s stays, since that bit would turn it into 0xFF, another letter.
    if (c >= FIRST_ACCENTED) anchor += static_cast<char>(c == SHARP_S ? c : c | SMALL);
  }
  return anchor;
}

std::string TextOf(const Block& heading) {
  std::string text;
  for (const Span& span : heading.spans) {
    if (span.kind == Span::TEXT) text += span.text;
    if (span.kind == Span::LINE_BREAK) text += ' ';
  }
  return text;
}

std::string DestinationName(const std::string& text) {
  std::string name = text.substr(0, MAX_DESTINATION);
  // Trimming after the cut also removes a space that the cut left at the end. A text of spaces
  // alone becomes empty, as npos + 1 is 0.
  name.erase(name.find_last_not_of(' ') + 1).erase(0, name.find_first_not_of(' '));
  return name;
}

// The second destination of the heading numbered `heading`, from 1.
std::string NumberedDestination(size_t heading) { return '#' + std::to_string(heading); }

std::string LinkAnchor(const std::string& link) {
  size_t ignored = 0;  // The reading has counted them.
  return Anchor(ToWindows1252(link, ignored));
}

}  // namespace

// The library's hash, and a second one of another kind beside it (FNV-1a).
TextNumbers::Hashes TextNumbers::HashesOf(std::string_view text) {
  constexpr uint64_t FNV_OFFSET = 0xCBF29CE484222325, FNV_PRIME = 0x100000001B3;
  uint64_t check = FNV_OFFSET;
  for (const char c : text) check = (check ^ static_cast<uint8_t>(c)) * FNV_PRIME;
  const uint64_t place = std::hash<std::string_view>()(text);
  return {place != 0 ? place : 1, check};
}

bool TextNumbers::Insert(std::string_view text, uint32_t number) {
  const Hashes hashes = HashesOf(text);
  Table& table = TableOf(hashes);
  // Growing comes before the slot is sought, because it moves the entries. It also gives a new
  // table its first 16 slots, which take 14 entries: for a fifteenth, 8 * 15 = 120 exceeds 7 * 16
  // = 112.
  if (8 * (table.count + 1) > 7 * table.slots.size()) table.Grow();
  const size_t slot = table.SlotOf(hashes);
  if (table.slots[slot] == hashes) return false;
  table.slots[slot] = hashes;
  table.numbers[slot] = number;
  ++table.count;
  return true;
}

uint32_t TextNumbers::NumberOf(std::string_view text) const {
  const Hashes hashes = HashesOf(text);
  const Table& table = TableOf(hashes);
  // Without slots, the mask in SlotOf would wrap round and the search would read outside the
  // vector.
  if (table.slots.empty()) return 0;
  const size_t slot = table.SlotOf(hashes);
  return table.slots[slot] == hashes ? table.numbers[slot] : 0;
}

// The slot that holds the hashes, or the free one where they would go.
size_t TextNumbers::Table::SlotOf(const Hashes& hashes) const {
  const size_t mask = slots.size() - 1;
  // The low bits choose the slot, as the high ones chose the table. The search ends because the
  // limit on use leaves a free slot.
  size_t slot = hashes.place & mask;
  while (slots[slot].place != 0 && slots[slot] != hashes) slot = (slot + 1) & mask;
  return slot;
}

void TextNumbers::Table::Grow() {
  constexpr size_t FIRST_SIZE = 16;
  const size_t size = std::max(FIRST_SIZE, 2 * slots.size());
  // The new slots must be in place before the loop, since SlotOf searches them with their new
  // mask.
  const std::vector<Hashes> old_slots = std::exchange(slots, std::vector<Hashes>(size));
  const std::vector<uint32_t> old_numbers = std::exchange(numbers, std::vector<uint32_t>(size));
  for (size_t old = 0; old < old_slots.size(); ++old) {
    if (old_slots[old].place == 0) continue;
    const size_t slot = SlotOf(old_slots[old]);
    slots[slot] = old_slots[old];
    numbers[slot] = old_numbers[old];
  }
}

// A repeated heading is #name-1, then #name-2...
void HeadingLinks::Learn(const Block& block) {
  for (const Span& link : block.spans) {
    if (link.kind == Span::JUMP_LINK && links_.insert(link.text).second) {
      linked_.insert(LinkAnchor(link.text));
    }
  }
  if (block.depth == 0) return;
  const std::string text = TextOf(block), first_choice = Anchor(text);
  const auto number = static_cast<uint32_t>(renamed_.size() + 1);
  std::string anchor = first_choice;
  // A numbered anchor can be taken too: after "Setup" and "Setup 1", another "Setup" passes over
  // setup-1 and becomes setup-2.
  while (!anchors_.Insert(anchor, number)) {
    anchor = first_choice + '-' + std::to_string(++repeats_[first_choice]);
  }
  const std::string name = DestinationName(text);
  // A jump goes to the first destination of a name, so a later one needs a second.
  const bool renamed = !names_.Insert(Anchor(name), number) || name.empty();
  renamed_.push_back(renamed);
  if (linked_.contains(anchor)) {
    destinations_[anchor] = renamed ? NumberedDestination(number) : name;
  }
}

// A link after its heading leads to the number at once, or waits for the name.
void HeadingLinks::EndLearning(std::set<std::string>& warnings) {
  for (const std::string& link : links_) {
    const std::string anchor = LinkAnchor(link);
    if (destinations_.contains(anchor)) continue;
    const uint32_t heading = anchors_.NumberOf(anchor);
    if (heading == 0) {
      warnings.insert("no heading #" + link);
    } else if (renamed_[heading - 1]) {
      destinations_[anchor] = NumberedDestination(heading);
    } else {
      // The name was not kept, so Lead fills in the destination when it reaches this heading,
      // ahead of the links that wait for it.
      awaited_[heading] = anchor;
    }
  }
  links_ = {};
  linked_ = {};
  anchors_ = {};
  repeats_ = {};
  names_ = {};
}

void HeadingLinks::Lead(Block& block) {
  if (block.depth > 0) {
    block.destinations = {DestinationName(TextOf(block))};
    // The old count is the index here; from then on headings_led_ is this heading's number, from
    // 1.
    if (renamed_.at(headings_led_++))
      block.destinations.push_back(NumberedDestination(headings_led_));
    if (const auto awaited = awaited_.find(headings_led_); awaited != awaited_.end()) {
      destinations_[awaited->second] = block.destinations.front();
      awaited_.erase(awaited);
    }
  }
  for (Span& link : block.spans) {
    if (link.kind != Span::JUMP_LINK) continue;
    const std::string anchor = LinkAnchor(link.text);
    const auto heading = destinations_.find(anchor);
    // A link to no heading is left with its anchor.
    link.text = heading != destinations_.end() ? heading->second : anchor;
  }
}

Outline ReadOutline(MarkdownFile& markdown) {
  Outline outline;
  markdown.Read([&](std::string_view part) {
    ReadMarkdown(part, outline.notes, [&](Block&& block) {
      outline.links.Learn(block);
      ++outline.records;
    });
  });
  // This waits for the last part, since a link may name a heading in a later one.
  outline.links.EndLearning(outline.notes.warnings);
  return outline;
}

}  // namespace kbxmake
