#pragma once

#include <vector>

#include "gateway/pages/tokens.h"

namespace kestrune::gateway {

// Follows a record's tokens, and knows the format of what comes next.
class FormatsInForce {
 public:
  // Ignores a token that has no bearing on formats.
  void Follow(const Token& token);
  void BeginLink(const TextFormat& format) { link_ = format; }
  void EndLink();

  const TextFormat& Effective();

 private:
  void Set(TextFormat& format, const TextFormat& value);
  void EndParagraph();

  // The strongest first.
  TextFormat explicit_;
  TextFormat link_;
  TextFormat highlighter_;
  std::vector<token::FieldBegin> fields_;  // The innermost first.
  TextFormat character_style_;
  TextFormat paragraph_style_;
  TextFormat level_;

  TextFormat effective_;
  bool link_shows_ = false;  // The link's format is part of that.
  bool changed_ = false;
};

}  // namespace kestrune::gateway
