// Makes blocks of what md4c reports.
#include <md4c.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "document.h"
#include "windows_1252.h"

namespace kbxmake {
namespace {

namespace fs = std::filesystem;

constexpr char NO_BREAK_SPACE = '\xA0';
constexpr char BULLET = '\x95';
constexpr size_t LIST_INDENT = 4;

// Paths and anchors are written as in an address: "my%20picture.bmp".
std::string DecodePercents(std::string text) {
  for (size_t at = 0; at + 2 < text.size(); ++at) {
    const char* digits = &text[at + 1];
    uint8_t byte = 0;
    if (text[at] == '%' && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
      text.replace(at, 3, 1, static_cast<char>(byte));
    }
  }
  return text;
}

class MarkdownReader {
 public:
  MarkdownReader(Notes& notes, const BlockSink& sink) : notes_(notes), sink_(sink) {}

  // Hands on the last block.
  void End() {
    if (block_) sink_(*std::exchange(block_, std::nullopt));
  }

  void EnterBlock(MD_BLOCKTYPE type, void* detail) {
    switch (type) {
      case MD_BLOCK_H: return Begin(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
      case MD_BLOCK_UL: return lists_.push_back(std::nullopt);
      case MD_BLOCK_OL: return lists_.push_back(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start);
      case MD_BLOCK_LI: return BeginItem();
      case MD_BLOCK_HTML: return Warn("blocks of HTML are left out");
      case MD_BLOCK_CODE: return Begin();
      case MD_BLOCK_P:
        if (in_block_ && has_content_) Add({Span::PARAGRAPH_BREAK});  // Within a list item.
        return;
      default: return;
    }
  }

  void LeaveBlock(MD_BLOCKTYPE type, void* /*detail*/) {
    if (type == MD_BLOCK_CODE && has_content_) Spans().pop_back();  // The last line's end.
    if (type == MD_BLOCK_UL || type == MD_BLOCK_OL) lists_.pop_back();
    if (type != MD_BLOCK_P || lists_.empty()) in_block_ = false;
  }

  void EnterSpan(MD_SPANTYPE type, void* detail) {
    styles_.push_back(styles_.back() | StyleOf(type));
    if (type == MD_SPAN_A) BeginLink(AttributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
    if (type == MD_SPAN_IMG) {
      AddPicture(DecodePercents(AttributeText(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src)));
    }
  }

  void LeaveSpan(MD_SPANTYPE type, void* /*detail*/) {
    if (type == MD_SPAN_A) Add({Span::LINK_END});
    if (picture_depth_ == styles_.size()) picture_depth_ = 0;
    styles_.pop_back();
  }

  void AddText(MD_TEXTTYPE type, std::string text) {
    if (type == MD_TEXT_HTML || picture_depth_ != 0) return;
    if (type == MD_TEXT_BR || (type == MD_TEXT_CODE && text == "\n")) {
      return Add({Span::LINE_BREAK});
    }
    if (type == MD_TEXT_SOFTBR) text = " ";
    if (type == MD_TEXT_ENTITY) text = DecodeEntity(text);
    Span span{Span::TEXT, ToWindows1252(text, notes_.lost_characters), styles_.back()};
    if (type == MD_TEXT_CODE && styles_.size() == 1) SetAsCodeLine(span);
    Add(std::move(span));
  }

 private:
  // Pages show no typefaces, so code within a sentence is also bold.
  static uint8_t StyleOf(MD_SPANTYPE type) {
    if (type == MD_SPAN_CODE) return FIXED_WIDTH | BOLD;
    return type == MD_SPAN_EM ? ITALIC : type == MD_SPAN_STRONG ? BOLD : PLAIN;
  }

  // A browser would drop the indentation and run blanks together.
  static void SetAsCodeLine(Span& span) {
    span.style = FIXED_WIDTH;
    char previous = ' ';
    for (char& c : span.text) {
      if (std::exchange(previous, c) == ' ' && c == ' ') c = NO_BREAK_SPACE;
    }
  }

  void Warn(const std::string& text) { notes_.warnings.insert(text); }

  std::vector<Span>& Spans() { return block_->spans; }

  void Begin(unsigned depth = 0) {
    End();
    block_ = Block{depth};
    in_block_ = true;
    has_content_ = false;
  }

  void BeginItem() {
    std::optional<unsigned>& number = lists_.back();
    const std::string indent((lists_.size() - 1) * LIST_INDENT, NO_BREAK_SPACE);
    const std::string marker = number ? std::to_string((*number)++) + '.' : std::string{BULLET};
    Begin();
    Spans().push_back({Span::TEXT, indent + marker + NO_BREAK_SPACE});
  }

  void Add(Span span) {
    if (picture_depth_ != 0) return;  // The description of a picture that is shown.
    if (!in_block_) Begin();
    Spans().push_back(std::move(span));
    has_content_ = true;
  }

  void BeginLink(const std::string& target) {
    if (target.starts_with('#')) return Add({Span::JUMP_LINK, DecodePercents(target.substr(1))});
    Add({Span::WEB_LINK, target});
  }

  void AddPicture(const std::string& path) {
    if (picture_depth_ != 0) return;
    std::string type = fs::path(path).extension();
    std::ranges::transform(type, type.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((type != ".bmp" && type != ".wmf") || path.find("://") != path.npos) {
      return Warn(path + " is left out: pictures must be .bmp or .wmf files");
    }
    Add({Span::PICTURE, path});
    notes_.pictures.insert(path);
    picture_depth_ = styles_.size();
  }

  Notes& notes_;
  const BlockSink& sink_;
  std::optional<Block> block_;                  // The one being read.
  bool in_block_ = false;                       // Whether the last block takes more.
  bool has_content_ = false;                    // Whether it has more than a list marker.
  std::vector<std::optional<unsigned>> lists_;  // The open lists, with their next numbers.
  std::vector<uint8_t> styles_ = {PLAIN};       // The block's, then one for each open span.
  size_t picture_depth_ = 0;  // The size of styles_ in a picture that is shown, else 0.
};

// md4c is C: a failure must not pass through it, but stops it, and is thrown again after.
struct Reading {
  MarkdownReader reader;
  std::exception_ptr failure = nullptr;
};

template <typename Step>
int Guarded(void* reading, const Step& step) try {
  step(static_cast<Reading*>(reading)->reader);
  return 0;
} catch (...) {
  static_cast<Reading*>(reading)->failure = std::current_exception();
  return 1;
}

template <auto METHOD, typename Type>
int Forward(Type type, void* detail, void* reading) {
  return Guarded(reading, [&](MarkdownReader& reader) { (reader.*METHOD)(type, detail); });
}

}  // namespace

std::string AttributeText(const MD_ATTRIBUTE& attribute) {
  std::string text;
  for (size_t i = 0; attribute.size > 0 && attribute.substr_offsets[i] < attribute.size; ++i) {
    const std::string part(attribute.text + attribute.substr_offsets[i],
                           attribute.text + attribute.substr_offsets[i + 1]);
    text += attribute.substr_types[i] == MD_TEXT_ENTITY ? DecodeEntity(part) : part;
  }
  return text;
}

std::string ReadWholeFile(const fs::path& path) try {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::system_error(errno, std::generic_category());
  // Read at once, a text takes no more memory than its size.
  std::error_code not_regular;
  const uintmax_t size = fs::file_size(path, not_regular);
  if (not_regular) return {std::istreambuf_iterator<char>(file), {}};
  std::string bytes(size, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(file.gcount());
  return bytes;
} catch (const std::system_error& failure) {
  throw std::runtime_error("cannot read " + path.string() + ": " + failure.code().message());
}

void ReadMarkdown(std::string_view markdown, Notes& notes, const BlockSink& sink) {
  MD_PARSER parser = {};
  parser.flags = MD_FLAG_NOHTMLSPANS;
  parser.enter_block = Forward<&MarkdownReader::EnterBlock>;
  parser.leave_block = Forward<&MarkdownReader::LeaveBlock>;
  parser.enter_span = Forward<&MarkdownReader::EnterSpan>;
  parser.leave_span = Forward<&MarkdownReader::LeaveSpan>;
  parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* reading) {
    return Guarded(reading, [&](MarkdownReader& reader) { reader.AddText(type, {text, size}); });
  };

  if (markdown.size() > INT32_MAX) throw std::runtime_error("the document is too large");
  Reading reading{MarkdownReader(notes, sink)};
  const int stopped = md_parse(markdown.data(), markdown.size(), &parser, &reading);
  if (reading.failure) std::rethrow_exception(reading.failure);
  if (stopped != 0) throw std::runtime_error("the document is too large");
  reading.reader.End();
}

}  // namespace kbxmake
