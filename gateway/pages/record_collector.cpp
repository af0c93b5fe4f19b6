#include "gateway/pages/record_collector.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

using Kind = FormatCatalog::Kind;
using token::Link;

constexpr std::string_view SAFE_SCHEMES[] = {"http", "https", "ftp", "mailto"};
constexpr size_t MIN_DECODED_QUERY_ROOM = 1024;
constexpr size_t USUAL_TOKEN_COUNT = 8;

template <typename Record>
const Record& At(uintptr_t address) {
  return *reinterpret_cast<const Record*>(address);
}

// No item at all is the one of ID 0.
ItemId ItemAt(uintptr_t address) { return address != 0 ? At<ItemId>(address) : ItemId{}; }

template <typename LinkData>
std::optional<std::string> OtherInfobase(const LinkData& link) {
  if (!link.external) return std::nullopt;
  return link.infobase_name;
}

bool IsAmong(std::string_view word, const auto& words) {
  return std::ranges::any_of(words, [&](std::string_view w) { return EqualIgnoringCase(w, word); });
}

}  // namespace

std::optional<std::string> WebAddress(std::string_view command_line,
                                      std::span<const std::string> browsers) {
  std::string_view program = TakeUntil(command_line, ' ');
  program.remove_prefix(program.find_last_of("/\\:") + 1);
  const std::string_view address = Trim(command_line);
  if (address.empty() || !IsAmong(program.substr(0, program.rfind('.')), browsers)) return {};

  const size_t end = address.find_first_of(":/?#");
  const bool has_scheme = end != address.npos && address[end] == ':';
  if (has_scheme && !IsAmong(address.substr(0, end), SAFE_SCHEMES)) return {};
  return std::string(address);
}

TokenList RecordCollector::Read(uint32_t position, int64_t wanted_popup, int line) {
  record_ = {};
  record_.wanted_popup = record_.skip_depth = std::max<int64_t>(wanted_popup, 0);
  record_.tokens.reserve(USUAL_TOKEN_COUNT);
  Require(KbxX_ReadRecord(view_.Handle(), position, CollectRecordContent, this), line);
  return std::move(record_.tokens);
}

int RecordCollector::CollectRecordContent(void* collector, int message, uintptr_t value1,
                                          uintptr_t value2) {
  return static_cast<RecordCollector*>(collector)->Receive(message, value1, value2);
}

bool RecordCollector::Receive(int message, uintptr_t value1, uintptr_t value2) {
  std::vector<int64_t>& open = record_.open_popups;
  if (message == CONTENT_GROUP_END) {
    if (!open.empty()) open.pop_back();
    return record_.skip_depth-- != 0;
  }

  const bool opens_popup = message == CONTENT_POPUP_LINK || message == CONTENT_GROUP_BEGIN;
  if (opens_popup && ++record_.popups_opened == record_.wanted_popup) {
    record_.skip_depth = 0;
    return true;
  }
  if (record_.skip_depth == 0) {
    Collect(message, value1, value2);
  } else if (message == CONTENT_HIT && value1 != 0 && !open.empty()) {
    std::vector<int64_t>& marked = record_.popups_with_hits;
    if (std::ranges::find(marked, open.back()) == marked.end()) marked.push_back(open.back());
  }
  if (opens_popup) {
    ++record_.skip_depth;
    open.push_back(record_.popups_opened);
  }
  return true;
}

void RecordCollector::Collect(int message, uintptr_t value1, uintptr_t value2) {
  const auto add = [this](auto token) { record_.tokens.emplace_back(std::move(token)); };
  switch (message) {
    case CONTENT_TEXT: return add(token::Text{{reinterpret_cast<const char*>(value1), value2}});
    case CONTENT_TAB: return add(token::Tab{});
    case CONTENT_LINE_BREAK: return add(token::LineBreak{});
    case CONTENT_PARAGRAPH_BREAK: return StartParagraph(token::ParagraphBreak{});
    case CONTENT_HIT: return CollectHit(value1 != 0);
    case CONTENT_GROUP_BEGIN: return add(token::Note{record_.popups_opened});
    case CONTENT_OBJECT: {
      const auto& object = At<EmbeddedObjectData>(value1);
      return add(token::Object{object.object, object.width, object.height});
    }
    case CONTENT_JUMP_LINK:
    case CONTENT_QUERY_LINK:
    case CONTENT_OBJECT_LINK:
    case CONTENT_POPUP_LINK:
    case CONTENT_PROGRAM_LINK: return CollectLink(message, ItemAt(value1), value2);
    case CONTENT_LINK_END: return add(token::LinkEnd{});
    default: return CollectFormat(message, value1, value2);
  }
}

// A field, highlighter or style that cannot be read is left out.
void RecordCollector::CollectFormat(int message, uintptr_t value1, uintptr_t value2) {
  const auto add = [this](auto token) { record_.tokens.emplace_back(std::move(token)); };
  switch (message) {
    case CONTENT_LEVEL:
      record_.has_hit_anchor = false;
      return StartParagraph(token::Level{formats_.FindOrDefault(Kind::LEVEL, ItemAt(value1))});
    case CONTENT_PARA_STYLE:
      if (const auto format = formats_.Find(Kind::PARAGRAPH_STYLE, ItemAt(value1))) {
        AddToParagraphStart(token::ParagraphStyle{*format});
      }
      return;
    case CONTENT_PARA_FORMAT: return AddToParagraphStart(token::ParagraphFormat{});
    case CONTENT_FIELD: {
      const ItemId field = ItemAt(value2);
      if (value1 == 0) return add(token::FieldEnd{field.parts[0]});
      if (const auto format = formats_.Find(Kind::FIELD, field)) {
        add(token::FieldBegin{field.parts[0], *format});
      }
      return;
    }
    case CONTENT_HIGHLIGHTER:
      if (value1 == 0) return add(token::Highlighter{});
      if (const auto format = formats_.Find(Kind::HIGHLIGHTER, ItemAt(value2))) {
        add(token::Highlighter{*format});
      }
      return;
    case CONTENT_CHAR_STYLE:
      if (ItemAt(value1).parts[0] == 0) return add(token::CharacterStyle{});
      if (const auto format = formats_.Find(Kind::CHARACTER_STYLE, ItemAt(value1))) {
        add(token::CharacterStyle{*format});
      }
      return;
    case CONTENT_CHAR_FORMAT:
      return add(token::CharacterFormat{TextFormat::Of(At<CharFormat>(value1))});
  }
}

void RecordCollector::CollectLink(int message, const ItemId& style, uintptr_t data) {
  Link link;
  if (message == CONTENT_JUMP_LINK) {
    const auto& jump = At<JumpLinkData>(data);
    link.infobase_title = OtherInfobase(jump);
    link.target = Link::Jump{jump.destination_name};
  } else if (message == CONTENT_QUERY_LINK) {
    const auto& query = At<QueryLinkData>(data);
    link.infobase_title = OtherInfobase(query);
    link.target = Link::Query{DecodedQuery(query.query), query.option != 0};
  } else if (message == CONTENT_OBJECT_LINK) {
    const auto& object = At<ObjectLinkData>(data);
    link.infobase_title = OtherInfobase(object);
    link.target = Link::OwnObject{object.object};
    if (object.external) link.target = Link::NamedObject{object.first_name, object.second_name};
  } else if (message == CONTENT_POPUP_LINK) {
    link.target = Link::Popup{record_.popups_opened};
  } else if (auto address = WebAddress(reinterpret_cast<const char*>(data), browsers_)) {
    link.target = Link::Web{std::move(*address)};
  } else {
    return;
  }
  link.format = formats_.FindOrDefault(Kind::LINK_STYLE, style);
  record_.tokens.emplace_back(std::move(link));
}

void RecordCollector::CollectHit(bool begin) {
  TokenList& tokens = record_.tokens;
  if (begin && !std::exchange(record_.has_hit_anchor, true)) {
    const size_t before_start = std::max<size_t>(record_.paragraph_start, 1) - 1;
    tokens.emplace(tokens.begin() + before_start, token::HitAnchor{});
    ++record_.paragraph_start;
    ++record_.paragraph_text;
  }
  tokens.emplace_back(token::Hit{begin});
}

void RecordCollector::StartParagraph(Token start) {
  record_.tokens.push_back(std::move(start));
  record_.paragraph_start = record_.paragraph_text = record_.tokens.size();
}

// A paragraph's style and format may arrive anywhere in it, and hold for all of it.
void RecordCollector::AddToParagraphStart(Token token) {
  record_.tokens.insert(record_.tokens.begin() + record_.paragraph_text++, std::move(token));
  record_.has_hit_anchor = false;
}

std::string RecordCollector::DecodedQuery(const char* encoded) const {
  if (encoded == nullptr || *encoded == '\0') return std::string(NO_QUERY);
  std::vector<char> query(std::max(2 * std::strlen(encoded), MIN_DECODED_QUERY_ROOM));
  const KbxStatus status =
      Kbx_DecodeQuery(view_.Infobase(), encoded, query.data(), static_cast<uint32_t>(query.size()));
  return status == STATUS_OK ? query.data() : encoded;
}

}  // namespace kestrune::gateway
