// Gives each heading its jump destination, and leads the links to headings there.
#include <cctype>
#include <utility>

#include "document.h"
#include "windows_1252.h"

namespace kbxmake {
namespace {

constexpr size_t MAX_DESTINATION = 127;

// How a link names a heading: "Read & search" is #read--search.
std::string Anchor(std::string_view heading) {
  constexpr unsigned char FIRST_ACCENTED = 0xC0, SMALL = 0x20, SHARP_S = 0xDF;
  std::string anchor;
  for (const unsigned char c : heading) {
    if (std::isalnum(c) || c == '_') anchor += static_cast<char>(std::tolower(c));
    if (c == ' ' || c == '-') anchor += '-';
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

// A repeated heading is #name-1, then #name-2...
void HeadingLinks::Learn(const Block& block) {
  for (const Span& link : block.spans) {
    if (link.kind == Span::JUMP_LINK) anchors_.insert(link.text);
  }
  if (block.depth == 0) return;
  const std::string text = TextOf(block), first_choice = Anchor(text);
  std::string anchor = first_choice;
  while (destinations_.contains(anchor)) {
    anchor = first_choice + '-' + std::to_string(++repeats_[first_choice]);
  }
  const std::string name = DestinationName(text);
  // A jump goes to the first destination of a name, so a later one needs a second.
  const bool renamed = !names_.insert(Anchor(name)).second || name.empty();
  renamed_.push_back(renamed);
  destinations_[anchor] = renamed ? NumberedDestination(renamed_.size()) : name;
}

void HeadingLinks::EndLearning(std::set<std::string>& warnings) {
  std::map<std::string, std::string> linked;
  for (const std::string& link : anchors_) {
    const auto heading = destinations_.find(LinkAnchor(link));
    if (heading == destinations_.end()) {
      warnings.insert("no heading #" + link);
    } else {
      linked.insert(*heading);
    }
  }
  destinations_ = std::move(linked);
  repeats_ = {};
  names_ = {};
  anchors_ = {};
}

void HeadingLinks::Lead(Block& block) {
  if (block.depth > 0) {
    block.destinations = {DestinationName(TextOf(block))};
    if (renamed_.at(headings_led_++))
      block.destinations.push_back(NumberedDestination(headings_led_));
  }
  for (Span& link : block.spans) {
    if (link.kind != Span::JUMP_LINK) continue;
    const std::string anchor = LinkAnchor(link.text);
    const auto heading = destinations_.find(anchor);
    link.text = heading != destinations_.end() ? heading->second : anchor;
  }
}

Outline ReadOutline(std::string_view markdown) {
  Outline outline;
  ReadMarkdown(markdown, outline.notes, [&](Block&& block) {
    outline.links.Learn(block);
    ++outline.records;
  });
  outline.links.EndLearning(outline.notes.warnings);
  return outline;
}

}  // namespace kbxmake
