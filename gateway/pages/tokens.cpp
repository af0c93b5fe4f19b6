/*
 * Reduces a CharFormat to the attributes that HTML can show, and fills the gaps of one format from
 * a lower one.
 */
#include "gateway/pages/tokens.h"

namespace kestrune::gateway {

TextFormat TextFormat::Of(const CharFormat& format) {
  const uint32_t on = (format.bold ? CHAR_BOLD : 0) | (format.italic ? CHAR_ITALIC : 0) |
                      (format.underline ? CHAR_UNDERLINE : 0) |
                      (format.strikeout ? CHAR_STRIKEOUT : 0) | (format.hidden ? CHAR_HIDDEN : 0);
  return {format.mask, on & format.mask, format.twips};
}

void TextFormat::Inherit(const TextFormat& lower) {
  // The mask is widened last, because both lines before it test what this format set itself.
  if (!(mask & CHAR_SIZE)) twips = lower.twips;
  on |= lower.on & ~mask;
  mask |= lower.mask;
}

}  // namespace kestrune::gateway
