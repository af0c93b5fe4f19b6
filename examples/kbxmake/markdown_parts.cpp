// Reads a Markdown file in parts that md4c reads as it would read them within the whole file.
//
// md4c keeps every block of what it is given until it has read to the end, so that a document of
// many small blocks, given whole, costs more than its size again. A part ends only where all blocks
// do: after a blank line, before a line that can begin nothing but a paragraph or a heading, and
// where md4c itself finds that line at the top of the document, not in code or HTML. A definition
// of a link reference reaches across the whole document: a file that may hold one is read once
// more at first, to learn them, and they are then given before every part. Where that can't be
// done, the file is read in one part.
#include <md4c.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "document.h"

namespace kbxmake {
namespace {

namespace fs = std::filesystem;

// A part ends at the first place it may after so many bytes. md4c keeps about 20 bytes for each
// block of a part, which is small at this size beside what the engine holds of a batch.
constexpr size_t PART_BYTES = size_t{256} << 10;
constexpr size_t READ_BYTES = size_t{64} << 10;
constexpr std::string_view BYTE_ORDER_MARK = "\uFEFF";

// A line that begins so is no list item, quotation, fence, HTML, indented code or break, and it
// cannot go on with the blocks before a blank line.
bool MayBeginPart(char first) {
  const auto c = static_cast<unsigned char>(first);
  return std::isalpha(c) || c == '#' || c >= 0x80;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Whether md4c, reading `text`, finds the line at `line_start` at the top of the document,
// beginning a paragraph or a heading: its first text is plain text in such a block, right within
// the document.
class TopLineCheck {
 public:
  static bool Holds(std::string_view text, size_t line_start) {
    if (text.size() > INT32_MAX) return false;
    TopLineCheck check(text.substr(line_start));
    MD_PARSER parser = {};
    parser.flags = MD_FLAG_NOHTMLSPANS;
    parser.enter_block = [](MD_BLOCKTYPE type, void*, void* self) {
      static_cast<TopLineCheck*>(self)->blocks_.push_back(type);
      return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void* self) {
      static_cast<TopLineCheck*>(self)->blocks_.pop_back();
      return 0;
    };
    parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE, void* self) {
      return static_cast<TopLineCheck*>(self)->Judge(type, text);
    };
    md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &check);
    return check.holds_;
  }

 private:
  static constexpr int STOP = 1;

  explicit TopLineCheck(std::string_view line) : line_(line) {}

  // md4c hands some texts from strings of its own, outside the document.
  int Judge(MD_TEXTTYPE type, const MD_CHAR* text) {
    const std::less_equal<const char*> at_most;
    if (!at_most(line_.data(), text) || !at_most(text, line_.data() + line_.size())) return 0;
    holds_ = type == MD_TEXT_NORMAL && blocks_.size() == 2 &&
             (blocks_.back() == MD_BLOCK_P || blocks_.back() == MD_BLOCK_H);
    return STOP;
  }

  std::string_view line_;
  std::vector<MD_BLOCKTYPE> blocks_;  // The open ones, the document first.
  bool holds_ = false;
};

// Where the last part that may end within `text` before `limit` ends, or 0 when none may.
size_t PartEnd(std::string_view text, size_t limit) {
  size_t candidate = 0, candidate_end = 0;
  bool after_blank = false;
  for (size_t start = 0; start < limit;) {
    const size_t newline = text.find('\n', start);
    if (newline == text.npos) break;  // A line that is not whole can't be checked.
    const std::string_view line = text.substr(start, newline - start);
    if (after_blank && start > 0 && !line.empty() && MayBeginPart(line.front())) {
      candidate = start;
      candidate_end = newline + 1;
    }
    after_blank = IsBlank(line);
    start = newline + 1;
  }
  if (candidate == 0 || !TopLineCheck::Holds(text.substr(0, candidate_end), candidate)) return 0;
  return candidate;
}

}  // namespace

// A regular file is read again for each reading; anything else is read once, into memory.
class MarkdownFile::Source {
 public:
  explicit Source(const fs::path& path) : path_(path) {
    std::error_code ignored;
    if (!fs::is_regular_file(path, ignored)) whole_ = ReadWholeFile(path);
  }

  // Starts a reading from the beginning.
  void Open() {
    at_ = 0;
    if (whole_) return;
    file_ = std::ifstream(path_, std::ios::binary);
    if (!file_) Fail(errno);
  }

  // Adds to `buffer` until it holds `size` bytes or the source ends. False at the end.
  bool FillTo(std::string& buffer, size_t size) {
    while (buffer.size() < size) {
      const size_t want = std::min(READ_BYTES, size - buffer.size()), had = buffer.size();
      if (whole_) {
        buffer.append(std::string_view(*whole_).substr(at_, want));
      } else {
        buffer.resize(had + want);
        file_.read(buffer.data() + had, static_cast<std::streamsize>(want));
        if (file_.bad()) Fail(errno);
        buffer.resize(had + static_cast<size_t>(file_.gcount()));
      }
      at_ += buffer.size() - had;
      if (buffer.size() == had) return false;
    }
    return true;
  }

  // What a reading from the beginning will give, about: the file may change meanwhile.
  size_t Size() const {
    if (whole_) return whole_->size();
    std::error_code ignored;
    const uintmax_t size = fs::file_size(path_, ignored);
    return ignored ? 0 : static_cast<size_t>(size);
  }

  // Whether the source holds these bytes anywhere, as a reading from the beginning sees it.
  bool Contains(std::string_view bytes) {
    Open();
    std::string buffer;
    for (bool more = true; more;) {
      more = FillTo(buffer, PART_BYTES);
      if (buffer.find(bytes) != buffer.npos) return true;
      buffer.erase(0, buffer.size() - std::min(buffer.size(), bytes.size() - 1));
    }
    return false;
  }

 private:
  [[noreturn]] void Fail(int error) const {
    throw std::runtime_error("cannot read " + path_.string() + ": " +
                             std::generic_category().message(error));
  }

  fs::path path_;
  std::optional<std::string> whole_;
  std::ifstream file_;
  size_t at_ = 0;
};

namespace {

size_t HashOf(std::string_view part) { return std::hash<std::string_view>()(part); }

}  // namespace

MarkdownFile::MarkdownFile(const fs::path& path)
    : path_(path), source_(std::make_unique<Source>(path)) {}

MarkdownFile::~MarkdownFile() = default;

void MarkdownFile::Read(const PartSink& sink) {
  definitions_.clear();
  if (!source_->Contains(LinkReferences::LABEL_END)) return Divide(sink, true);
  LinkReferences references;
  Divide([&](std::string_view part) { references.Learn(part); }, true);
  if (const std::optional<std::string> definitions = references.Definitions()) {
    definitions_ = *definitions;
    return ReadAgain(sink);
  }
  Divide(sink, false);
}

void MarkdownFile::ReadAgain(const PartSink& sink) {
  std::string buffer, defined = definitions_;
  buffer.reserve(LargestPart());
  Begin(buffer);
  for (const Mark& mark : marks_) {
    source_->FillTo(buffer, mark.size);
    const std::string_view part = std::string_view(buffer).substr(0, mark.size);
    if (part.size() != mark.size || HashOf(part) != mark.hash) Changed();
    if (definitions_.empty()) {
      sink(part);
    } else {
      sink(defined.replace(definitions_.size(), defined.npos, part));
    }
    buffer.erase(0, mark.size);
  }
  if (!buffer.empty() || source_->FillTo(buffer, 1)) Changed();
}

size_t MarkdownFile::LargestPart() const {
  size_t largest = 0;
  for (const Mark& mark : marks_) largest = std::max(largest, mark.size);
  return definitions_.size() + largest;
}

void MarkdownFile::Divide(const PartSink& sink, bool may_part) {
  std::string buffer;
  // Grown a piece at a time, a whole text would at times be held twice over.
  if (!may_part) buffer.reserve(source_->Size());
  Begin(buffer);
  marks_.clear();
  for (size_t limit = PART_BYTES; !buffer.empty() || source_->FillTo(buffer, 1);) {
    // Bytes beyond the limit let the line at it be checked whole.
    const bool more = source_->FillTo(buffer, limit + READ_BYTES);
    size_t end = may_part && (more || buffer.size() > limit) ? PartEnd(buffer, limit) : 0;
    if (end == 0 && more) {
      limit *= 2;  // Within a block that runs on: a long code block, say.
      continue;
    }
    if (end == 0) end = buffer.size();
    const std::string_view part(buffer.data(), end);
    sink(part);
    marks_.push_back({end, HashOf(part)});
    buffer.erase(0, end);
    limit = PART_BYTES;
  }
}

size_t MarkdownFile::Size() const {
  size_t size = 0;
  for (const Mark& mark : marks_) size += mark.size;
  return size;
}

void MarkdownFile::Begin(std::string& buffer) {
  source_->Open();
  source_->FillTo(buffer, BYTE_ORDER_MARK.size());
  if (buffer.starts_with(BYTE_ORDER_MARK)) buffer.erase(0, BYTE_ORDER_MARK.size());
}

void MarkdownFile::Changed() const {
  throw std::runtime_error("cannot read " + path_.string() + ": it changed while it was read");
}

}  // namespace kbxmake
