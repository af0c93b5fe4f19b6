// Gives each heading its jump destination, and leads the links to headings there.
#include <cctype>
#include <map>
#include <set>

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

// Answers the destination of each anchor. A repeated heading is #name-1, then #name-2...
std::map<std::string, std::string> NameHeadings(std::vector<Block>& blocks) {
  std::map<std::string, std::string> destinations;
  std::map<std::string, unsigned> repeats;
  std::set<std::string> names;
  for (Block& block : blocks) {
    if (block.depth == 0) continue;
    const std::string text = TextOf(block), first_choice = Anchor(text);
    std::string anchor = first_choice;
    while (destinations.contains(anchor)) {
      anchor = first_choice + '-' + std::to_string(++repeats[first_choice]);
    }

    std::string name = text.substr(0, MAX_DESTINATION);
    name.erase(name.find_last_not_of(' ') + 1).erase(0, name.find_first_not_of(' '));
    block.destinations = {name};
    // A jump goes to the first destination of a name, so a later one needs a second.
    if (!names.insert(Anchor(name)).second || name.empty()) {
      block.destinations.push_back('#' + std::to_string(destinations.size() + 1));
    }
    destinations[anchor] = block.destinations.back();
  }
  return destinations;
}

}  // namespace

void LinkHeadings(Document& document) {
  const auto destinations = NameHeadings(document.blocks);
  for (Block& block : document.blocks) {
    for (Span& link : block.spans) {
      if (link.kind != Span::JUMP_LINK) continue;
      size_t ignored = 0;  // The heading has counted them.
      const std::string anchor = Anchor(ToWindows1252(link.text, ignored));
      const auto heading = destinations.find(anchor);
      if (heading == destinations.end()) document.warnings.insert("no heading #" + link.text);
      link.text = heading != destinations.end() ? heading->second : anchor;
    }
  }
}

}  // namespace kbxmake
