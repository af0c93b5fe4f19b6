/*
 * Packs character and paragraph formats into arrays of fixed size and unpacks them again. Each
 * Pack function runs a layout over a PayloadWriter and copies the bytes into the array, and its
 * Unpack runs the same layout over a PackedReader on a record that starts out empty. Variable
 * parts, the face name and the tab stops, are padded to full length so that later fields keep
 * their offsets. The older forms share their layouts too, but need the catalog to turn a typeface
 * into an ID and back.
 */
#include "client/content/packed_formats.h"

#include <algorithm>
#include <iterator>

#include "client/content/font_names.h"
#include "client/content/layouts.h"

namespace kestrune::client {
namespace {

// A stored format differs from content in one thing: every 16-bit field has a sign.
struct PackedReader : PayloadReader {
  // Cutting to the exact size makes short input throw. Without it, PayloadReader would read the
  // missing bytes as zeros.
  PackedReader(ByteView packed, size_t size) : PayloadReader(Slice(packed, 0, size)) {}
  // Hides the base method rather than overriding it, so it works only where a layout receives the
  // PackedReader type itself. The bytes FF FF read as -1, not 65535.
  void U16(auto& value) { I16(value); }
};

template <typename Packed>
Packed AsPacked(PayloadWriter& out) {
  Packed packed = {};
  StoreBytes(packed, 0, out.Written());
  return packed;
}

// The eight flags, as the bits of one byte.
template <typename Io>
void FlagBitsLayout(Io& io, auto& format) {
  uint32_t bits = 0;
  // Bold and underline are bits 0 and 2, so both together give 5. A flag with any nonzero value
  // reads back as 1.
  for (size_t i = 0; i < std::size(CHAR_FLAGS); ++i) bits |= (format.*CHAR_FLAGS[i] != 0) << i;
  io.U8(bits);
  if constexpr (Io::READS) {
    for (size_t i = 0; i < std::size(CHAR_FLAGS); ++i) format.*CHAR_FLAGS[i] = bits >> i & 1;
  }
}

// What follows the face name or its ID.
void CharValuesLayout(auto& io, auto& format) {
  io.U8(format.font_a);
  io.U8(format.font_b);
  io.I16(format.twips);
  io.U32(format.colour1);
  io.U32(format.colour2);
  io.I16(format.value);
}

// P1 to P9, the count of stops, and room for all of them.
template <typename Io>
void ParaValuesLayout(Io& io, auto& format) {
  io.U8(format.p1);
  io.I16(format.p2);
  io.I16(format.p3);
  for (auto* value : {&format.p4, &format.p5, &format.p6, &format.p7, &format.p8, &format.p9}) {
    io.I16(*value);
  }
  io.U8(format.stop_count);
  if constexpr (Io::READS) {
    // A stored count above the limit is cut here, because StopsLayout would throw on it. When
    // writing, nothing is cut and StopsLayout does throw.
    format.stop_count = std::min<uint32_t>(format.stop_count, KBX_MAX_TAB_STOPS);
  }
  StopsLayout(io, format);
  // Fills the unused stops, so that the borders after them start at the same offset whatever the
  // count.
  io.Skip((KBX_MAX_TAB_STOPS - format.stop_count) * TAB_STOP_SIZE);
}

void ParaLayout(auto& io, auto& format) {
  io.U32(format.mask);
  ParaValuesLayout(io, format);
  BorderLayout(io, format);
  io.Flag(format.f1);
  io.Flag(format.f2);
}

// The 19 bytes of an older character format, for one that sets the attributes of `mask`.
void PackOlderChar(Catalog& catalog, const CharFormat& format, uint32_t mask, PayloadWriter& out) {
  const std::string_view face = FieldText(format.face_name);
  // With no typeface to set, the ID is 0 and no font name is looked up or created.
  const bool has_face = (mask & CHAR_TYPEFACE) && !face.empty();
  FlagBitsLayout(out, format);
  out.U32(has_face ? GetFontIdByName(catalog, face) : 0);
  CharValuesLayout(out, format);
}

CharFormat UnpackOlderChar(Catalog& catalog, uint32_t mask, ByteView packed) {
  auto format = EmptyRecord<CharFormat>();
  format.mask = mask;
  PackedReader in(packed, sizeof(PackedCharFormat19));
  FlagBitsLayout(in, format);
  const uint32_t font_id = in.Take<uint32_t>();
  CharValuesLayout(in, format);

  if (!(mask & CHAR_TYPEFACE)) return format;
  if (font_id == 0) {
    // Must come after the values are read, since it also replaces `font_a` and `font_b`. A
    // typeface that was set but empty when packed comes back as this default.
    SetDefaultTypeface(format);
  } else {
    SetFieldText(format.face_name, GetFontNameById(catalog, font_id));
  }
  return format;
}

}  // namespace

PackedCharFormat PackCharFormat(const CharFormat& format) {
  const std::string_view face = FieldText(format.face_name);
  PayloadWriter out;
  out.U32(format.mask);
  FlagBitsLayout(out, format);
  out.Text(face);
  // Pads the name to the whole field, and unpacking takes the whole field before it cuts the text
  // at the first zero.
  out.Skip(sizeof format.face_name - face.size());
  CharValuesLayout(out, format);
  return AsPacked<PackedCharFormat>(out);
}

CharFormat UnpackCharFormat(ByteView packed) {
  auto format = EmptyRecord<CharFormat>();
  PackedReader in(packed, sizeof(PackedCharFormat));
  in.U32(format.mask);
  FlagBitsLayout(in, format);
  SetFieldText(format.face_name, TextInField(in.TakeBytes(sizeof format.face_name)));
  CharValuesLayout(in, format);
  return format;
}

PackedParaFormat PackParaFormat(const ParaFormat& format) {
  PayloadWriter out;
  ParaLayout(out, format);
  return AsPacked<PackedParaFormat>(out);
}

ParaFormat UnpackParaFormat(ByteView packed) {
  auto format = EmptyRecord<ParaFormat>();
  PackedReader in(packed, sizeof(PackedParaFormat));
  ParaLayout(in, format);
  return format;
}

PackedCharFormat21 PackCharFormat21(Catalog& catalog, const CharFormat& format) {
  PayloadWriter out;
  out.U16(format.mask);
  PackOlderChar(catalog, format, format.mask, out);
  return AsPacked<PackedCharFormat21>(out);
}

CharFormat UnpackCharFormat21(Catalog& catalog, ByteView packed) {
  // The mask is loaded with its sign, so a stored FFFF becomes FFFFFFFF, while 7FFF stays as it
  // is.
  return UnpackOlderChar(catalog, Load<int16_t>(packed, 0), Slice(packed, sizeof(uint16_t)));
}

PackedCharFormat19 PackCharFormat19(Catalog& catalog, const CharFormat& format) {
  PayloadWriter out;
  PackOlderChar(catalog, format, KBX_ALL_ATTRIBUTES, out);
  return AsPacked<PackedCharFormat19>(out);
}

CharFormat UnpackCharFormat19(Catalog& catalog, ByteView packed) {
  return UnpackOlderChar(catalog, KBX_ALL_ATTRIBUTES, packed);
}

// The mask, `f1` and `f2` are not stored. The four edges come back with the colour of the second
// one and a kind of 0.
PackedParaFormat162 PackParaFormat162(const ParaFormat& format) {
  PayloadWriter out;
  ParaValuesLayout(out, format);
  OlderBorderLayout(out, format);
  return AsPacked<PackedParaFormat162>(out);
}

ParaFormat UnpackParaFormat162(ByteView packed) {
  auto format = EmptyRecord<ParaFormat>();
  format.mask = KBX_ALL_ATTRIBUTES;
  PackedReader in(packed, sizeof(PackedParaFormat162));
  ParaValuesLayout(in, format);
  OlderBorderLayout(in, format);
  return format;
}

void SetDefaultTypeface(CharFormat& format) {
  SetFieldText(format.face_name, "Times New Roman");
  format.font_a = format.font_b = 1;
}

}  // namespace kestrune::client
