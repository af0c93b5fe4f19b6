/*
 * Translates character and paragraph formats into tagged items and back. The layout functions take
 * either a writer or a reader as io, so the order of fields in a payload is stated once for both
 * directions. Character items describe changes: a payload sets an attribute and an empty one turns
 * it off. Paragraph items can only set attributes. The older forms differ in the typeface, which
 * goes through the catalog, and in joint paragraph items that stand for several attributes.
 */
#include "client/content/format_items.h"

#include <algorithm>
#include <string>

#include "client/content/font_names.h"
#include "client/content/layouts.h"
#include "platform/system/ascii.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// The bytes of font_a and font_b, which come last in a typeface payload, behind the name or its
// ID.
constexpr size_t FONT_BYTES = 2;

// Character attributes have their mask bits in the order of their sub-codes.
constexpr uint32_t CharMaskBit(uint8_t sub) { return 1u << (sub - CHARACTER_BOLD); }
// A sub-code inserted without a mask bit of its own would shift the last one and fail here.
static_assert(CharMaskBit(CHARACTER_VALUE) == CHAR_VALUE);

// The payload of a character attribute. The older forms put an ID in place of the face name.
void CharAttributeLayout(auto& io, uint8_t sub, auto& format) {
  switch (sub) {
    case CHARACTER_TYPEFACE:
      io.TextUpTo(format.face_name, FONT_BYTES);
      io.U8(format.font_a);
      return io.U8(format.font_b);
    case CHARACTER_SIZE: return io.I16(format.twips);
    case CHARACTER_COLOUR_1: return io.U32(format.colour1);
    case CHARACTER_COLOUR_2: return io.U32(format.colour2);
    case CHARACTER_VALUE: return io.I16(format.value);
    // The index is not checked, so callers must keep sub between CHARACTER_BOLD and
    // CHARACTER_VALUE.
    default: return io.Flag(format.*CHAR_FLAGS[sub - CHARACTER_BOLD]);
  }
}

// Compares values only; whether the attribute is set at all is for the caller to check. Face names
// that differ just in case are equal, so such a change writes no item.
bool SameCharValue(uint8_t sub, const CharFormat& a, const CharFormat& b) {
  switch (sub) {
    case CHARACTER_TYPEFACE:
      return EqualIgnoringCase(FieldText(a.face_name), FieldText(b.face_name)) &&
             a.font_a == b.font_a && a.font_b == b.font_b;
    case CHARACTER_SIZE: return a.twips == b.twips;
    case CHARACTER_COLOUR_1: return a.colour1 == b.colour1;
    case CHARACTER_COLOUR_2: return a.colour2 == b.colour2;
    case CHARACTER_VALUE: return a.value == b.value;
    // Flags are compared as truth values: 1 and 2 are the same.
    default: const auto flag = CHAR_FLAGS[sub - CHARACTER_BOLD]; return !(a.*flag) == !(b.*flag);
  }
}

//   | short ID of the face name | u8 A | u8 B |
void WriteOlderTypeface(Catalog& catalog, const CharFormat& format, PayloadWriter& out) {
  AppendShortId(out.Written(), GetFontIdByName(catalog, FieldText(format.face_name)));
  out.U8(format.font_a);
  out.U8(format.font_b);
}

void ReadOlderTypeface(Catalog& catalog, PayloadReader& in, CharFormat& format) {
  const auto face = catalog.TryNameOf(ReadShortId(in.TakeUpTo(FONT_BYTES)));
  SetFieldText(format.face_name, face.value_or(""));
  // ApplyCharAttribute has set this bit already, so it must be cleared again when the resource is
  // gone. The other two bytes are still read.
  if (!face) format.mask &= ~CHAR_TYPEFACE;
  in.U8(format.font_a);
  in.U8(format.font_b);
}

enum class Forms { ALL, CURRENT, OLDER };

// One sub-code may cover several mask bits, and `forms` tells which forms of infobase have the
// item.
struct ParaAttribute {
  uint8_t sub;
  uint32_t mask;
  Forms forms;
};

// What the single border item of the older forms covers: four edges and the shading.
constexpr uint32_t PARA_BORDER =
    PARA_EDGE_1 | PARA_EDGE_2 | PARA_EDGE_3 | PARA_EDGE_4 | PARA_SHADING;

// In the order in which they are written.
constexpr ParaAttribute PARA_ATTRIBUTES[] = {
    {PARAGRAPH_P1, PARA_P1, Forms::ALL},
    {PARAGRAPH_P2, PARA_P2, Forms::ALL},
    {PARAGRAPH_P3, PARA_P3, Forms::ALL},
    {PARAGRAPH_P4, PARA_P4, Forms::ALL},
    {PARAGRAPH_P5, PARA_P5, Forms::ALL},
    {PARAGRAPH_P6, PARA_P6, Forms::ALL},
    {PARAGRAPH_P7, PARA_P7, Forms::CURRENT},
    {PARAGRAPH_P8, PARA_P8, Forms::CURRENT},
    {PARAGRAPH_P9, PARA_P9, Forms::CURRENT},
    {PARAGRAPH_OLDER_P7_TO_P9, PARA_P7 | PARA_P8 | PARA_P9, Forms::OLDER},
    {PARAGRAPH_STOPS, PARA_STOPS, Forms::ALL},
    {PARAGRAPH_FIRST_EDGE, PARA_EDGE_1, Forms::CURRENT},
    {PARAGRAPH_FIRST_EDGE + 1, PARA_EDGE_2, Forms::CURRENT},
    {PARAGRAPH_FIRST_EDGE + 2, PARA_EDGE_3, Forms::CURRENT},
    {PARAGRAPH_LAST_EDGE, PARA_EDGE_4, Forms::CURRENT},
    {PARAGRAPH_SHADING, PARA_SHADING, Forms::CURRENT},
    {PARAGRAPH_OLDER_BORDER, PARA_BORDER, Forms::OLDER},
    {PARAGRAPH_F1, PARA_F1, Forms::CURRENT},
    {PARAGRAPH_F2, PARA_F2, Forms::CURRENT},
};

void ParaAttributeLayout(auto& io, uint8_t sub, auto& format) {
  switch (sub) {
    case PARAGRAPH_P1: return io.U8(format.p1);
    case PARAGRAPH_P2: return io.I16(format.p2);
    case PARAGRAPH_P3: return io.U16(format.p3);
    case PARAGRAPH_P4: return io.I16(format.p4);
    case PARAGRAPH_P5: return io.I16(format.p5);
    case PARAGRAPH_P6: return io.I16(format.p6);
    case PARAGRAPH_P7: return io.I16(format.p7);
    case PARAGRAPH_P8: return io.I16(format.p8);
    case PARAGRAPH_P9: return io.I16(format.p9);
    case PARAGRAPH_OLDER_P7_TO_P9:
      io.I16(format.p7);
      io.I16(format.p8);
      return io.I16(format.p9);
    case PARAGRAPH_STOPS: return StopsLayout(io, format);
    case PARAGRAPH_SHADING: return ShadingLayout(io, format.shading);
    case PARAGRAPH_OLDER_BORDER: return OlderBorderLayout(io, format);
    case PARAGRAPH_F1: return io.Flag(format.f1);
    case PARAGRAPH_F2: return io.Flag(format.f2);
    // Edges are indexed by their distance from the first, so PARAGRAPH_FIRST_EDGE + 2 is edges[2].
    // Both callers pass only sub-codes from PARA_ATTRIBUTES, which keeps the index in range.
    default: return EdgeLayout(io, format.edges[sub - PARAGRAPH_FIRST_EDGE]);
  }
}

}  // namespace

void AppendCharFormat(Catalog& catalog, const CharFormat& previous, const CharFormat& format,
                      Bytes& stream) {
  for (uint8_t sub = CHARACTER_BOLD; sub <= CHARACTER_VALUE; ++sub) {
    const bool was_set = previous.mask & CharMaskBit(sub);
    const bool is_set = format.mask & CharMaskBit(sub);
    // An attribute unset on both sides is skipped even if its stale values differ. If twips goes
    // from 240 to 280 and nothing else changes, only a size item is written.
    if (was_set == is_set && (!is_set || SameCharValue(sub, previous, format))) continue;

    PayloadWriter payload;
    if (is_set && sub == CHARACTER_TYPEFACE && catalog.IsOlderForm()) {
      WriteOlderTypeface(catalog, format, payload);
    } else if (is_set) {
      CharAttributeLayout(payload, sub, format);
    }
    // For an attribute that was set and no longer is, the payload is still empty here, which is
    // what turns it off.
    AppendItem(stream, TAG_CHARACTER, sub, payload.Written());
  }
}

void AppendParaFormat(const ParaFormat& format, bool older_form, Bytes& stream) {
  const Forms other_forms = older_form ? Forms::CURRENT : Forms::OLDER;
  for (const auto& [sub, mask, forms] : PARA_ATTRIBUTES) {
    // Every bit of the mask is needed. If only P7 and P8 are set, the older form writes neither,
    // because its joint item would also set P9.
    if ((format.mask & mask) != mask || forms == other_forms) continue;
    PayloadWriter payload;
    ParaAttributeLayout(payload, sub, format);
    AppendItem(stream, TAG_PARAGRAPH, sub, payload.Written());
  }
}

bool ApplyCharAttribute(Catalog& catalog, const ContentUnit& item, CharFormat& format) {
  // Must come first: the shift in CharMaskBit and the flag index both rely on this range.
  if (item.sub < CHARACTER_BOLD || item.sub > CHARACTER_VALUE) return false;
  const uint32_t bit = CharMaskBit(item.sub);
  const bool is_set = !item.payload.empty();
  format.mask = is_set ? format.mask | bit : format.mask & ~bit;

  PayloadReader payload(item.payload);
  // An empty payload holds no ID to look up, so it takes the other branch even in the older form.
  if (is_set && item.sub == CHARACTER_TYPEFACE && catalog.IsOlderForm()) {
    ReadOlderTypeface(catalog, payload, format);
  } else {
    CharAttributeLayout(payload, item.sub, format);  // An empty payload zeroes the value.
  }
  return true;
}

bool ApplyParaAttribute(const ContentUnit& item, ParaFormat& format) {
  const auto* attribute = std::ranges::find(PARA_ATTRIBUTES, item.sub, &ParaAttribute::sub);
  if (attribute == std::end(PARA_ATTRIBUTES)) return false;
  format.mask |= attribute->mask;
  if (item.sub == PARAGRAPH_STOPS) {
    // The count is not stored but follows from the payload's length, so it has to be set before
    // the layout runs. Bytes short of a whole stop are not counted, and the cap keeps the count
    // within KBX_MAX_TAB_STOPS.
    format.stop_count = std::min<size_t>(item.payload.size() / TAB_STOP_SIZE, KBX_MAX_TAB_STOPS);
  }
  PayloadReader payload(item.payload);
  ParaAttributeLayout(payload, item.sub, format);
  return true;
}

}  // namespace kestrune::client
