// A document on its way from Markdown to an infobase. Its text is Windows-1252.
//
// The Markdown is read twice, a part at a time, so that only the outline is kept: the first reading
// learns the headings and the pictures, and the second hands each block to the writer as it ends. A
// text that may define link references is read once more before them, to learn where they lead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MD_ATTRIBUTE;  // md4c's.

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

// What a reading notices besides the blocks.
struct Notes {
  std::set<std::string> pictures;  // Their paths.
  size_t lost_characters = 0;      // Those that Windows-1252 has no place for.
  std::set<std::string> warnings;
};

// Hears each block as it ends.
using BlockSink = std::function<void(Block&& block)>;

// An address or a path as md4c gives it, with its entities decoded.
std::string AttributeText(const MD_ATTRIBUTE& attribute);

// Where the link references of a document lead, learnt from its parts in order, so that each part
// can be read with them as the whole document would be read.
class LinkReferences {
 public:
  // What follows the label of every definition.
  static constexpr std::string_view LABEL_END = "]:";

  void Learn(std::string_view part);
  // Definitions to stand before every part, or nothing when there are none. Null when md4c would
  // not read them back as it found them, or there are too many: the document is then read whole.
  std::optional<std::string> Definitions() const;

 private:
  std::vector<std::pair<std::string, std::string>> found_;  // Label and address, in order.
  std::set<std::string> defined_;                           // The labels in it.
  size_t bytes_ = 0;                                        // Of their labels and addresses.
  bool failed_ = false;
};

// Throws std::runtime_error, with the reason, when it fails.
std::string ReadWholeFile(const std::filesystem::path& path);

// Hears each part of a file as it is read.
using PartSink = std::function<void(std::string_view part)>;

// A Markdown file, read in parts that each end where all of their blocks do, so that a part read
// alone gives the blocks that it gives within the whole file. Each call throws std::runtime_error,
// with the reason, when it fails.
class MarkdownFile {
 public:
  explicit MarkdownFile(const std::filesystem::path& path);
  MarkdownFile(const MarkdownFile&) = delete;
  ~MarkdownFile();

  // Without a byte order mark at the start.
  void Read(const PartSink& sink);
  // The same parts as the last Read; fails if the file has changed since.
  void ReadAgain(const PartSink& sink);
  // Of all the parts that Read gave, and of the largest with what stands before each, which a
  // reading holds at once.
  size_t Size() const;
  size_t LargestPart() const;

 private:
  class Source;
  // Where a part ends, and a hash of its bytes.
  struct Mark {
    size_t size;
    size_t hash;
  };
  // Hands the parts to the sink, and notes where each ends; `may_part` false makes it one.
  void Divide(const PartSink& sink, bool may_part);
  void Begin(std::string& buffer);
  [[noreturn]] void Changed() const;

  std::filesystem::path path_;
  std::unique_ptr<Source> source_;
  std::vector<Mark> marks_;
  std::string definitions_;  // Of link references, given before each part.
};

// Reads CommonMark in UTF-8: a document, or a part of one that MarkdownFile gives. Until
// HeadingLinks::Lead, a jump link holds what followed its '#', in UTF-8. Throws
// std::runtime_error, with the reason, when it fails.
void ReadMarkdown(std::string_view markdown, Notes& notes, const BlockSink& sink);

// Numbers texts by two 64-bit hashes of each, so that a text costs a few bytes. Two texts are
// taken for one only when both hashes agree, which no document is ever to see.
class TextNumbers {
 public:
  // False, with nothing changed, when the text is there already.
  bool Insert(std::string_view text, uint32_t number);
  // 0 when the text is not there.
  uint32_t NumberOf(std::string_view text) const;

 private:
  struct Hashes {
    uint64_t place;  // Never 0, which marks a free slot.
    uint64_t check;

    bool operator==(const Hashes&) const = default;
  };
  // A power of two of slots, at most seven eighths in use: the hashes, and the number beside. A
  // text that is not there is sought from its place to the next free slot, which is near even so.
  struct Table {
    std::vector<Hashes> slots;
    std::vector<uint32_t> numbers;
    size_t count = 0;

    size_t SlotOf(const Hashes& hashes) const;
    void Grow();
  };
  // So many tables, by the high bits of the first hash, that while one grows the others stay as
  // they are: one table of all would at times hold its slots three times over.
  static constexpr int TABLE_BITS = 8;

  static Hashes HashesOf(std::string_view text);
  Table& TableOf(const Hashes& hashes) { return tables_[hashes.place >> (64 - TABLE_BITS)]; }
  const Table& TableOf(const Hashes& hashes) const {
    return tables_[hashes.place >> (64 - TABLE_BITS)];
  }

  std::array<Table, size_t{1} << TABLE_BITS> tables_;
};

// Gives each heading its jump destination, and leads the links to headings there. It learns every
// block of the document in order first, and then leads them in the same order. Of the headings, it
// keeps only what the links need: the destination of one that a link before it names, and the
// number of every other, so that a link after it finds it when it is led.
class HeadingLinks {
 public:
  void Learn(const Block& block);
  // Warns of the links to no heading, and keeps only what leading the links needs.
  void EndLearning(std::set<std::string>& warnings);
  void Lead(Block& block);

 private:
  std::set<std::string> links_;   // What the links name, as they name it.
  std::set<std::string> linked_;  // The anchors that they name.
  // Of the headings that links lead to, by their anchor.
  std::map<std::string, std::string> destinations_;
  TextNumbers anchors_;                      // The number of each heading, from 1, by its anchor.
  std::map<std::string, unsigned> repeats_;  // Of each first choice of anchor that repeats.
  TextNumbers names_;                        // The anchors of the destination names.
  std::vector<bool> renamed_;                // Of each heading: whether it has a second.
  std::map<size_t, std::string> awaited_;    // By heading number, the anchors that links name.
  size_t headings_led_ = 0;
};

// What the records need to know of the whole document before the first is written.
struct Outline {
  size_t records = 0;
  HeadingLinks links;
  Notes notes;
};

Outline ReadOutline(MarkdownFile& markdown);

}  // namespace kbxmake
