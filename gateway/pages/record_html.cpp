#include "gateway/pages/record_html.h"

#include <algorithm>
#include <utility>

namespace kestrune::gateway {
namespace {

using token::Link;

constexpr int64_t TWIPS_PER_INCH = 1440;
constexpr int TWIPS_PER_POINT = 20;

constexpr struct {
  uint32_t attribute;
  Markup on;
  Markup off;
} EMPHASES[] = {{CHAR_BOLD, "<B>", "</B>"},
                {CHAR_ITALIC, "<I>", "</I>"},
                {CHAR_UNDERLINE, "<U>", "</U>"},
                {CHAR_STRIKEOUT, "<STRIKE>", "</STRIKE>"}};

// HTML has no sizes but those of its headings: 1 from 24 points on, down to 6 for 14 points. It is
// 0 for anything smaller.
int HeadingRank(const TextFormat& format) {
  const int points = format.mask & CHAR_SIZE ? format.twips / TWIPS_PER_POINT : 0;
  return points < 14 ? 0 : std::max((27 - points) / 2, 1);
}

std::string WithApostrophesDoubled(std::string_view text) {
  std::string doubled;
  for (const char c : text) doubled.append(c == '\'' ? 2 : 1, c);
  return doubled;
}

// Where a link leads.
struct LinkAddress {
  Url operator()(const Link::Jump& jump) const {
    return Url("%s/query=[JUMP:'%s']/doc/{@1}?firsthit", infobase,
               EncodeForLink(WithApostrophesDoubled(jump.destination)));
  }
  Url operator()(const Link::Query& link) const {
    return Url("%s/query=%s/doc/{@1}%s%s?firsthit", infobase, EncodeForLink(link.query),
               page.OptionSuffix(),
               link.hits_only && !page.request.options.hits_only ? "/hits_only" : "");
  }
  Url operator()(const Link::OwnObject& object) const {
    return Url("%s/object.gif?", page.ObjectUrl(object.id.parts));
  }
  Url operator()(const Link::NamedObject& object) const {
    return Url("%s/object/%s/%s/object.gif?", infobase, EncodeForLink(object.object_class),
               EncodeForLink(object.name));
  }
  Url operator()(const Link::Popup& popup) const {
    return Url("%s?popup=%d", page.DocUrl(position), popup.number);
  }
  std::string_view operator()(const Link::Web& web) const { return web.address; }

  const Page& page;
  uint32_t position;
  Url infobase = {};
};

// Tags are written only when something is about to be shown, so that formats which come and go
// around nothing leave no trace. Without a page to write to, it only follows the record, to tell
// whether a hit shows.
class RecordWriter {
 public:
  RecordWriter(const Page& page, Page* out, uint32_t position)
      : page_(page), out_(out), position_(position) {}

  bool MarkedHit() const { return marked_hit_; }

  void operator()(const token::Level& level) {
    CloseAnchor();
    (*this)(token::ParagraphBreak{});
    Set(level_, level.format);
  }
  // A paragraph's style ends with it. Its other formats still show until the next change.
  void operator()(const token::ParagraphBreak&) {
    if (paragraph_style_.mask != 0) Set(paragraph_style_, {});
    explicit_ = link_ = highlighter_ = character_style_ = {};
    paragraph_pending_ = true;
  }
  void operator()(const token::ParagraphStyle& style) {
    Set(paragraph_style_, style.format);
    paragraph_pending_ = true;
  }
  void operator()(const token::ParagraphFormat&) { paragraph_pending_ = true; }
  void operator()(const token::Highlighter& mark) { Set(highlighter_, mark.format); }
  void operator()(const token::CharacterStyle& style) { Set(character_style_, style.format); }
  void operator()(const token::CharacterFormat& format) { Set(explicit_, format.format); }

  void operator()(const token::FieldBegin& begin) {
    fields_.insert(fields_.begin(), begin);
    formats_changed_ = true;
  }
  void operator()(const token::FieldEnd& end) {
    const auto open = std::ranges::find(fields_, end.field, &token::FieldBegin::field);
    if (open != fields_.end()) fields_.erase(open);
    formats_changed_ = true;
  }

  // Even where the text is hidden, or the link would run on.
  void operator()(const token::LinkEnd&) {
    PrepareToShow();
    CloseAnchor();
    link_ = {};
    formats_changed_ = std::exchange(link_shows_, false);
  }

  // A hit is marked around what of it shows: its end mark follows its begin mark, even where the
  // hit ends in hidden text, and a hit that shows nothing has neither.
  void operator()(const token::Hit& hit) {
    PrepareToShow();
    hit_pending_ = hit.begin;
    if (!hit.begin && std::exchange(hit_open_, false)) WriteHitMark(false);
  }

  template <typename Visible>
  void operator()(const Visible& token) {
    if (PrepareToShow()) Show(token);
  }

  void Finish() {
    CloseAnchor();
    WriteEmphasis(0);
    CloseParagraph();
  }

 private:
  template <typename... Arguments>
  void Write(Markup format, const Arguments&... arguments) {
    if (out_ != nullptr) out_->Write(format, arguments...);
  }
  void WriteHitMark(bool begin) {
    if (out_ != nullptr) out_->WriteHitMark(begin);
  }
  void WriteIcon(std::string_view name) {
    if (out_ != nullptr) out_->WriteIcon(name);
  }

  void Set(TextFormat& format, const TextFormat& value) {
    format = value;
    formats_changed_ = true;
  }

  TextFormat EffectiveFormat() const {
    TextFormat format = explicit_;
    format.Inherit(link_);
    format.Inherit(highlighter_);
    for (const token::FieldBegin& field : fields_) format.Inherit(field.format);
    format.Inherit(character_style_);
    format.Inherit(paragraph_style_);
    format.Inherit(level_);
    return format;
  }

  // False when what comes next is hidden.
  bool PrepareToShow() {
    if (std::exchange(formats_changed_, false)) {
      effective_ = EffectiveFormat();
      link_shows_ = link_.mask != 0;
    }
    if (std::exchange(paragraph_pending_, false)) OpenParagraph();
    WriteEmphasis(effective_.on);
    return !(effective_.on & CHAR_HIDDEN) || page_.display.display_hidden;
  }

  void OpenParagraph() {
    CloseParagraph();
    open_rank_ = HeadingRank(effective_);
    if (*open_rank_ == 0) return Write("<P>");
    Write("<H%d>", *open_rank_);
  }

  void CloseParagraph() {
    if (!open_rank_) return;
    if (*open_rank_ == 0) return Write("</P>\n");
    Write("</H%d>", *open_rank_);
  }

  void WriteEmphasis(uint32_t wanted) {
    for (const auto& [attribute, on, off] : EMPHASES) {
      if ((wanted ^ written_) & attribute) Write(wanted & attribute ? on : off);
    }
    written_ = wanted;
  }

  // Nothing stands between a link and the text after it, which may begin with a stop.
  void CloseAnchor() {
    if (std::exchange(anchor_open_, false)) Write("</A>");
  }

  void Show(const token::Text& run) {
    if (std::exchange(hit_pending_, false)) {
      WriteHitMark(true);
      hit_open_ = marked_hit_ = true;
    }
    Write("%s", RunningText{run.text});
  }
  void Show(const token::Tab&) { Write(" "); }
  void Show(const token::LineBreak&) { Write("<BR>\n"); }
  void Show(const token::HitAnchor&) {}

  void Show(const token::Object& object) {
    Url address = page_.ObjectUrl(object.id.parts);
    if (object.width != 0 || object.height != 0) {
      const platform::Size scale = page_.configuration.options.pixels_per_inch;
      address.Append("/%d,%d", int64_t{object.width} * scale.width / TWIPS_PER_INCH,
                     int64_t{object.height} * scale.height / TWIPS_PER_INCH);
    }
    Write("<IMG SRC=\"%s/object.gif?\" >", address);
  }

  void Show(const token::Note& note) {
    Write("<A HREF=\"%s\">", LinkAddress{page_, position_}(Link::Popup{note.number}));
    WriteIcon("note.gif");
    Write("</A>");
  }

  void Show(const Link& link) {
    CloseAnchor();
    const std::string_view alias = link.infobase_title
                                       ? page_.configuration.FindAliasByTitle(*link.infobase_title)
                                       : page_.request.alias;
    const LinkAddress address = {page_, position_, Url("%s/%s", page_.request.script_path, alias)};
    std::visit([&](const auto& target) { Write("<A HREF=\"%s\">", address(target)); }, link.target);
    anchor_open_ = true;
    // The browser marks a link itself: its style shows only under a format that begins inside it.
    link_ = link.format;
  }

  const Page& page_;
  Page* const out_;
  const uint32_t position_;

  // The formats in force, the strongest first.
  TextFormat explicit_;
  TextFormat link_;
  TextFormat highlighter_;
  std::vector<token::FieldBegin> fields_;  // The innermost first.
  TextFormat character_style_;
  TextFormat paragraph_style_;
  TextFormat level_;

  TextFormat effective_;
  bool link_shows_ = false;  // The link's format is part of that.
  bool formats_changed_ = false;
  bool paragraph_pending_ = false;
  bool hit_pending_ = false;  // A hit began, and nothing of it has shown yet.
  bool hit_open_ = false;     // Its begin mark is written.
  bool marked_hit_ = false;

  // The tags that are open.
  std::optional<int> open_rank_;
  uint32_t written_ = 0;
  bool anchor_open_ = false;
};

}  // namespace

void WriteRecordHtml(Page& page, uint32_t position, const TokenList& tokens) {
  RecordWriter writer(page, &page, position);
  for (const Token& token : tokens) std::visit(writer, token);
  writer.Finish();
}

bool MarksHit(const Page& page, const TokenList& tokens) {
  RecordWriter follower(page, nullptr, 0);
  for (const Token& token : tokens) std::visit(follower, token);
  return follower.MarkedHit();
}

}  // namespace kestrune::gateway
