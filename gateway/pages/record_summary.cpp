/*
 * Reduces a record's tokens to the pieces of its headings and excerpts that show. For each token,
 * Summarize first lets FormatsInForce follow it and then visits it with the Summarizer, whose Add
 * judges hidden text by the formats gathered so far. VisibleHeading joins the resulting pieces
 * into one line.
 */
#include "gateway/pages/record_summary.h"

#include <utility>

#include "gateway/pages/formats_in_force.h"

namespace kestrune::gateway {
namespace {

using enum SummaryPiece::Kind;

constexpr size_t MAX_HEADING_LENGTH = 511;

struct Summarizer {
  void operator()(const token::HeadingText& heading) { in_heading = heading.begin; }
  void operator()(const token::Excerpt& excerpt) {
    in_excerpt = excerpt.begin;
    if (!excerpt.in_popup) pieces.push_back({TEXT, "..."});
  }
  void operator()(const token::Hit& hit) { in_hit = hit.begin; }
  void operator()(const token::Link& link) { formats.BeginLink(link.format); }
  void operator()(const token::LinkEnd&) { formats.EndLink(); }
  void operator()(const token::Text& run) { Add({TEXT, run.text}); }
  void operator()(const token::Tab&) { Add({BREAK}); }
  void operator()(const token::LineBreak&) { Add({BREAK}); }
  void operator()(const token::ParagraphBreak&) { Add({PARAGRAPH_BREAK}); }
  void operator()(const auto&) {}

  bool IsSelected() const { return in_heading || in_excerpt; }

  void Add(SummaryPiece piece) {
    const bool hidden = (formats.Effective().on & CHAR_HIDDEN) && !display_hidden;
    if (!IsSelected() || hidden) return;
    // The begin mark waits for the first piece that is selected and shown, so a hit wholly in
    // hidden text gets neither mark.
    if (in_hit && !std::exchange(hit_marked, true)) pieces.push_back({HIT_BEGIN});
    pieces.push_back(std::move(piece));
  }

  void EndHitMark() {
    if (std::exchange(hit_marked, false)) pieces.push_back({HIT_END});
  }

  const bool display_hidden;
  FormatsInForce formats = {};
  std::vector<SummaryPiece> pieces = {};
  bool in_heading = false;
  bool in_excerpt = false;
  bool in_hit = false;
  bool hit_marked = false;
};

}  // namespace

std::vector<SummaryPiece> Summarize(const TokenList& record, bool display_hidden) {
  Summarizer summary = {display_hidden};
  for (const Token& token : record) {
    summary.formats.Follow(token);
    std::visit(summary, token);
    // A mark also ends where the heading or excerpt does. in_hit stays set, so a hit that runs on
    // into another selected stretch is marked there afresh.
    if (!summary.in_hit || !summary.IsSelected()) summary.EndHitMark();
  }
  summary.EndHitMark();
  return std::move(summary.pieces);
}

std::string VisibleHeading(const TokenList& record) {
  std::string heading;
  for (const auto& [kind, text] : Summarize(record, false)) {
    // Hit marks have empty text and so add nothing here.
    heading += kind == BREAK || kind == PARAGRAPH_BREAK ? " " : text;
  }
  return heading.substr(0, MAX_HEADING_LENGTH);
}

}  // namespace kestrune::gateway
