// A document on its way from Markdown to an infobase. Its text is Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kbxmake {

enum Style : uint8_t { PLAIN = 0, ITALIC = 1, BOLD = 2, FIXED_WIDTH = 4 };

struct Span {
  enum Kind { TEXT, LINE_BREAK, PARAGRAPH_BREAK, JUMP_LINK, WEB_LINK, LINK_END, PICTURE };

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

struct Picture {
  bool is_bitmap;    // Otherwise a placeable metafile.
  std::string file;  // All of its bytes.
};

struct Document {
  std::string title;
  std::vector<Block> blocks;
  std::map<std::string, Picture> pictures;  // By path.
  size_t lost_characters = 0;               // Those that Windows-1252 has no place for.
  std::set<std::string> warnings;
};

// Reads CommonMark in UTF-8, and the pictures that it shows. Throws std::runtime_error, with the
// reason, when it fails.
Document ReadMarkdown(const std::filesystem::path& path);

// The last step of that. Until then, a jump link holds what followed its '#', in UTF-8.
void LinkHeadings(Document& document);

}  // namespace kbxmake
