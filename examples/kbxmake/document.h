// A document on its way from Markdown to an infobase. Its text is Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kbxmake {

enum Style : uint8_t { PLAIN = 0, ITALIC = 1, BOLD = 2, FIXED_WIDTH = 4 };

struct Span {
  enum Kind { TEXT, LINE_BREAK, PARAGRAPH_BREAK, JUMP_LINK, WEB_LINK, LINK_END, BITMAP, METAFILE };

  Kind kind;
  std::string text = {};  // Or a link's destination or address, or the path of a picture.
  uint8_t style = PLAIN;
};

// A heading, paragraph, list item or code block: one record.
struct Block {
  unsigned depth = 0;  // Of a heading, 1 to 6.
  std::vector<std::string> destinations = {};
  std::vector<Span> spans = {};
};

struct Document {
  std::vector<Block> blocks;
  size_t lost_characters = 0;  // Those that Windows-1252 has no place for.
  std::vector<std::string> warnings;
};

// Reads CommonMark in UTF-8.
Document ReadMarkdown(std::string_view markdown);

}  // namespace kbxmake
