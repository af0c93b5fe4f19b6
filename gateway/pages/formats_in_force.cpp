/*
 * Keeps track of the formats that apply at the current place in a run of tokens and merges them
 * into one. Follow() files each format under its source and marks the merged one as outdated;
 * Effective() merges again only when that mark is set.
 */
#include "gateway/pages/formats_in_force.h"

#include <algorithm>
#include <utility>

namespace kestrune::gateway {

void FormatsInForce::Follow(const Token& token) {
  if (const auto* level = std::get_if<token::Level>(&token)) {
    EndParagraph();
    Set(level_, level->format);
  } else if (std::holds_alternative<token::ParagraphBreak>(token)) {
    EndParagraph();
  } else if (const auto* paragraph = std::get_if<token::ParagraphStyle>(&token)) {
    Set(paragraph_style_, paragraph->format);
  } else if (const auto* mark = std::get_if<token::Highlighter>(&token)) {
    Set(highlighter_, mark->format);
  } else if (const auto* style = std::get_if<token::CharacterStyle>(&token)) {
    Set(character_style_, style->format);
  } else if (const auto* characters = std::get_if<token::CharacterFormat>(&token)) {
    Set(explicit_, characters->format);
  } else if (const auto* begin = std::get_if<token::FieldBegin>(&token)) {
    // The innermost field stands first, so it comes first in the merge, and an end closes the
    // latest field opened with the same id.
    fields_.insert(fields_.begin(), *begin);
    changed_ = true;
  } else if (const auto* end = std::get_if<token::FieldEnd>(&token)) {
    const auto open = std::ranges::find(fields_, end->field, &token::FieldBegin::field);
    if (open != fields_.end()) fields_.erase(open);
    changed_ = true;
  }
}

void FormatsInForce::EndLink() {
  // Settles any change still pending, which the assignment to changed_ below would otherwise lose,
  // and brings link_shows_ up to date.
  Effective();
  link_ = {};
  changed_ = std::exchange(link_shows_, false);
}

const TextFormat& FormatsInForce::Effective() {
  if (!std::exchange(changed_, false)) return effective_;
  link_shows_ = link_.mask != 0;
  effective_ = explicit_;
  effective_.Inherit(link_);
  effective_.Inherit(highlighter_);
  for (const token::FieldBegin& field : fields_) effective_.Inherit(field.format);
  effective_.Inherit(character_style_);
  effective_.Inherit(paragraph_style_);
  effective_.Inherit(level_);
  return effective_;
}

void FormatsInForce::Set(TextFormat& format, const TextFormat& value) {
  format = value;
  changed_ = true;
}

// A paragraph's style ends with it. Its other formats still show until the next change.
void FormatsInForce::EndParagraph() {
  if (paragraph_style_.mask != 0) Set(paragraph_style_, {});
  // Leaves changed_ alone, which is why the merged format outlasts these. Open fields are kept, as
  // they may span paragraphs.
  explicit_ = link_ = highlighter_ = character_style_ = {};
}

}  // namespace kestrune::gateway
