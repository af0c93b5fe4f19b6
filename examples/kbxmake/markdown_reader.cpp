// Collects what md4c reports into a Document.
#include <md4c.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "examples/kbxmake/document.h"
#include "platform/system/ascii.h"
#include "platform/system/code_page.h"

namespace kbxmake {
namespace {

constexpr char NO_BREAK_SPACE = '\xA0';
constexpr char BULLET = '\x95';
constexpr size_t LIST_INDENT = 4;
constexpr size_t MAX_DESTINATION = 127;

// The UTF-8 of a numeric or a common named entity. Any other stays as it was written.
std::string DecodeEntity(const std::string& entity) {
  static const std::map<std::string, std::string> NAMED = {
      {"&amp;", "&"},       {"&lt;", "<"},         {"&gt;", ">"},
      {"&quot;", "\""},     {"&apos;", "'"},       {"&nbsp;", "\u00A0"},
      {"&copy;", "\u00A9"}, {"&ndash;", "\u2013"}, {"&mdash;", "\u2014"}};
  if (!entity.starts_with("&#")) return NAMED.contains(entity) ? NAMED.at(entity) : entity;

  const bool is_hex = kestrune::LowerAscii(entity[2]) == 'x';
  unsigned long code = std::strtoul(&entity[is_hex ? 3 : 2], nullptr, is_hex ? 16 : 10);
  if (code == 0 || code > 0xFFFF) code = 0xFFFD;
  if (code < 0x80) return {char(code)};
  if (code < 0x800) return {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
  return {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
}

std::string AttributeText(const MD_ATTRIBUTE& attribute) {
  std::string text;
  for (size_t i = 0; attribute.size > 0 && attribute.substr_offsets[i] < attribute.size; ++i) {
    const std::string part(attribute.text + attribute.substr_offsets[i],
                           attribute.text + attribute.substr_offsets[i + 1]);
    text += attribute.substr_types[i] == MD_TEXT_ENTITY ? DecodeEntity(part) : part;
  }
  return text;
}

// How a link names a heading: "Read & search" is #read--search.
std::string Slug(std::string_view heading) {
  constexpr unsigned char FIRST_ACCENTED = 0xC0, SMALL = 0x20;
  std::string slug;
  for (const char c : heading) {
    if (kestrune::IsAsciiLetterOrDigit(c) || c == '_') slug += kestrune::LowerAscii(c);
    if (c == ' ' || c == '-') slug += '-';
    if (static_cast<unsigned char>(c) >= FIRST_ACCENTED) slug += static_cast<char>(c | SMALL);
  }
  return slug;
}

class MarkdownReader {
 public:
  void EnterBlock(MD_BLOCKTYPE type, void* detail) {
    switch (type) {
      case MD_BLOCK_H: return Begin(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
      case MD_BLOCK_UL: return lists_.push_back(std::nullopt);
      case MD_BLOCK_OL: return lists_.push_back(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start);
      case MD_BLOCK_LI: return BeginItem();
      case MD_BLOCK_HTML: return document_.warnings.push_back("a block of HTML is left out");
      case MD_BLOCK_CODE: return Begin();
      case MD_BLOCK_P:
        if (in_block_ && has_content_) Add({Span::PARAGRAPH_BREAK});  // Within a list item.
        return;
      default: return;
    }
  }

  void LeaveBlock(MD_BLOCKTYPE type, void* /*detail*/) {
    if (type == MD_BLOCK_H) NameHeading();
    if (type == MD_BLOCK_CODE && has_content_) Spans().pop_back();  // The last line's end.
    if (type == MD_BLOCK_UL || type == MD_BLOCK_OL) lists_.pop_back();
    if (type != MD_BLOCK_P || lists_.empty()) in_block_ = false;
  }

  void EnterSpan(MD_SPANTYPE type, void* detail) {
    styles_.push_back(styles_.back() | StyleOf(type));
    if (type == MD_SPAN_A) BeginLink(AttributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
    if (type == MD_SPAN_IMG)
      AddPicture(AttributeText(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src));
  }

  void LeaveSpan(MD_SPANTYPE type, void* /*detail*/) {
    if (type == MD_SPAN_A) Add({Span::LINK_END});
    if (picture_depth_ == styles_.size()) picture_depth_ = 0;
    styles_.pop_back();
  }

  void AddText(MD_TEXTTYPE type, std::string_view text) {
    if (type == MD_TEXT_HTML) return;
    if (type == MD_TEXT_BR || (type == MD_TEXT_CODE && text == "\n"))
      return Add({Span::LINE_BREAK});
    if (type == MD_TEXT_SOFTBR) text = " ";
    Span span{Span::TEXT, "", styles_.back()};
    span.text = Convert(type == MD_TEXT_ENTITY ? DecodeEntity(std::string(text)) : text);
    if (type == MD_TEXT_CODE && styles_.size() == 1) SetAsCodeLine(span);
    Add(std::move(span));
  }

  Document Finish() {
    for (Block& block : document_.blocks) ResolveJumps(block.spans);
    return std::move(document_);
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

  std::string Convert(std::string_view utf8) {
    size_t lost = 0;
    std::string text = kestrune::platform::FromUtf8(utf8, &lost);
    document_.lost_characters += lost;
    return text;
  }

  std::vector<Span>& Spans() { return document_.blocks.back().spans; }

  void Begin(unsigned depth = 0) {
    document_.blocks.push_back({depth});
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
    if (target.starts_with('#')) return Add({Span::JUMP_LINK, Convert(target.substr(1))});
    Add({Span::WEB_LINK, target});
  }

  void AddPicture(const std::string& path) {
    const std::string lower = kestrune::ToLowerAscii(path);
    if (!lower.ends_with(".bmp") && !lower.ends_with(".wmf")) {
      return document_.warnings.push_back(path + " is left out: pictures must be .bmp or .wmf");
    }
    Add({lower.ends_with(".bmp") ? Span::BITMAP : Span::METAFILE, path});
    if (picture_depth_ == 0) picture_depth_ = styles_.size();
  }

  // A heading that repeats an earlier one is #name-1, #name-2..., and gets that destination too.
  void NameHeading() {
    std::string name;
    for (const Span& span : Spans()) {
      if (span.kind == Span::TEXT) name += span.text;
    }
    std::string slug = Slug(name);
    std::vector<std::string>& destinations = document_.blocks.back().destinations;
    destinations.emplace_back(kestrune::Trim(std::string_view(name).substr(0, MAX_DESTINATION)));
    if (const unsigned earlier = repeats_[slug]++; earlier > 0) {
      slug += '-' + std::to_string(earlier);
      destinations.push_back(slug.substr(slug.size() - std::min(slug.size(), MAX_DESTINATION)));
    }
    destination_of_slug_.emplace(slug, destinations.back());
  }

  void ResolveJumps(std::vector<Span>& spans) {
    for (Span& span : spans) {
      if (span.kind != Span::JUMP_LINK) continue;
      const auto heading = destination_of_slug_.find(Slug(span.text));
      if (heading != destination_of_slug_.end()) {
        span.text = heading->second;
      } else {
        document_.warnings.push_back("no heading #" + kestrune::platform::ToUtf8(span.text));
      }
    }
  }

  Document document_;
  bool in_block_ = false;                       // Whether the last block takes more.
  bool has_content_ = false;                    // Whether it has more than a list marker.
  std::vector<std::optional<unsigned>> lists_;  // The open lists, with their next numbers.
  std::vector<uint8_t> styles_ = {PLAIN};       // The block's, then one for each open span.
  size_t picture_depth_ = 0;
  std::map<std::string, std::string> destination_of_slug_;
  std::map<std::string, unsigned> repeats_;
};

template <auto METHOD, typename Type>
int Forward(Type type, void* detail, void* reader) {
  (static_cast<MarkdownReader*>(reader)->*METHOD)(type, detail);
  return 0;
}

}  // namespace

Document ReadMarkdown(std::string_view markdown) {
  constexpr std::string_view BYTE_ORDER_MARK = "\uFEFF";
  if (markdown.starts_with(BYTE_ORDER_MARK)) markdown.remove_prefix(BYTE_ORDER_MARK.size());

  MD_PARSER parser = {};
  parser.flags = MD_FLAG_NOHTMLSPANS;
  parser.enter_block = Forward<&MarkdownReader::EnterBlock>;
  parser.leave_block = Forward<&MarkdownReader::LeaveBlock>;
  parser.enter_span = Forward<&MarkdownReader::EnterSpan>;
  parser.leave_span = Forward<&MarkdownReader::LeaveSpan>;
  parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* reader) {
    static_cast<MarkdownReader*>(reader)->AddText(type, {text, size});
    return 0;
  };

  MarkdownReader reader;
  if (markdown.size() > INT32_MAX || md_parse(markdown.data(), markdown.size(), &parser, &reader)) {
    throw std::runtime_error("the document is too large");
  }
  return reader.Finish();
}

}  // namespace kbxmake
