/*
 * Converts links and embedded objects to and from their payload bytes, choosing the current or the
 * older form by the catalog. In the current form one layout template serves both directions, so a
 * field's place is fixed once for writer and reader. The older forms replace the infobase part
 * with a name ID and differ in field order and text endings, so their steps are partly spelled out
 * in each Write and Read pair, which must be changed together. When a writer returns false, bytes
 * may already be in the output, and the caller must discard them.
 */
#include "client/content/link_items.h"

#include "client/content/font_names.h"
#include "client/content/layouts.h"

namespace kestrune::client {
namespace {

constexpr size_t MAX_PROGRAM_LINK = 511;
constexpr size_t OPTION_SIZE = 1;

// Where a link leads, in the current form.
//
//   | 0 |   or   | 1 | u32 external value | counted infobase name |
void InfobaseLayout(auto& io, auto& link) {
  // When reading, this fills `external`, which the next line tests. An internal link is thus the
  // single byte 0, and its other infobase fields stay as the caller left them.
  io.Flag(link.external);
  if (!link.external) return;
  io.U32(link.external_value);
  io.CountedText(link.infobase_name);
}

// The same in the older forms: the ID of the infobase's name, or 0.
void WriteOlderInfobase(Catalog& catalog, const auto& link, PayloadWriter& out) {
  // The external value has no place in this form, so reading does not set it.
  out.U32(link.external ? FindOrCreateFontName(catalog, FieldText(link.infobase_name)) : 0);
}

// Without a name the field keeps its old content and the answer is false.
template <size_t SIZE>
bool SetIfFound(char (&field)[SIZE], const std::optional<std::string>& name) {
  if (name) SetFieldText(field, *name);
  return name.has_value();
}

bool ReadOlderInfobase(Catalog& catalog, PayloadReader& in, auto& link) {
  const uint32_t id = in.Take<uint32_t>();
  link.external = id != 0;
  // An ID of 0 succeeds without a lookup. Only a nonzero ID with no name behind it fails.
  return !link.external || SetIfFound(link.infobase_name, GetFontName(catalog, id));
}

// The older forms put an object's class before its ID. No reader needs it.
bool WriteObjectClass(Catalog& catalog, const ItemId& object, PayloadWriter& out) {
  const std::optional<uint32_t> class_id = catalog.ObjectClassId(object.parts[0]);
  if (class_id) out.U32(*class_id);
  return class_id.has_value();
}

// The destination has neither a length nor an end mark. It runs to the end of the payload, so
// nothing can follow it.
void JumpLinkLayout(auto& io, auto& link) {
  InfobaseLayout(io, link);
  io.TextUpTo(link.destination_name, 0);
}

// The names carry their lengths because the option byte comes after them.
void ObjectLinkLayout(auto& io, auto& link) {
  InfobaseLayout(io, link);
  if (link.external) {
    io.CountedText(link.first_name);
    io.CountedText(link.second_name);
  } else {
    io.U32(link.object.parts[0]);
  }
  io.U8(link.option);
}

// What follows the infobase, and an internal object's class.
void OlderObjectLinkLayout(auto& io, auto& link) {
  if (link.external) {
    io.TerminatedText(link.first_name);
    io.TerminatedText(link.second_name);
  } else {
    io.U32(link.object.parts[0]);
  }
  io.U8(link.option);
}

// The class that precedes the ID in the older forms is left to the callers, since writing it can
// fail and reading skips it.
void EmbeddedObjectLayout(auto& io, auto& object, bool older_form) {
  io.U32(object.object.parts[0]);
  io.I16(object.width);
  io.I16(object.height);
  older_form ? OlderBorderLayout(io, object) : BorderLayout(io, object);
}

}  // namespace

void WriteJumpLink(Catalog& catalog, const JumpLinkData& link, PayloadWriter& out) {
  if (!catalog.IsOlderForm()) return JumpLinkLayout(out, link);
  WriteOlderInfobase(catalog, link, out);
  // An external destination travels as text with a closing zero, an internal one as the ID of a
  // name in this catalog.
  if (link.external) return out.TerminatedText(link.destination_name);
  // The name is created here, for a link may be written before its destination.
  const std::string destination(FieldText(link.destination_name));
  out.U32(catalog.FindOrCreateName(CLASS_JUMP_DESTINATION, destination));
}

bool ReadJumpLink(Catalog& catalog, PayloadReader& in, JumpLinkData& link) {
  if (!catalog.IsOlderForm()) {
    JumpLinkLayout(in, link);
    return true;
  }
  if (!ReadOlderInfobase(catalog, in, link)) return false;
  if (!link.external) {
    return SetIfFound(link.destination_name, catalog.TryNameOf(in.Take<uint32_t>()));
  }
  in.TerminatedText(link.destination_name);
  return true;
}

void WriteQueryLink(Catalog& catalog, const QueryLinkData& link, PayloadWriter& out) {
  CheckArgument(link.query != nullptr);
  if (catalog.IsOlderForm()) {
    WriteOlderInfobase(catalog, link, out);
    // The option stands before the query here and after it in the current form. In both, the query
    // has no length of its own and is bounded by the payload's end.
    out.U8(link.option);
    out.Text(link.query);
  } else {
    InfobaseLayout(out, link);
    out.Text(link.query);
    out.U8(link.option);
  }
}

bool ReadQueryLink(Catalog& catalog, PayloadReader& in, QueryLinkData& link, std::string& query) {
  if (catalog.IsOlderForm()) {
    if (!ReadOlderInfobase(catalog, in, link)) return false;
    in.U8(link.option);
    query = AsText(in.TakeUpTo(0));
  } else {
    InfobaseLayout(in, link);
    // Leaves the last byte for the option: of 10 bytes remaining, 9 are query and 1 is the option.
    query = AsText(in.TakeUpTo(OPTION_SIZE));
    in.U8(link.option);
  }
  // The pointer holds only while `query` lives unchanged.
  link.query = query.c_str();
  return true;
}

bool WriteObjectLink(Catalog& catalog, const ObjectLinkData& link, PayloadWriter& out) {
  if (catalog.IsOlderForm()) {
    WriteOlderInfobase(catalog, link, out);
    if (!link.external && !WriteObjectClass(catalog, link.object, out)) return false;
    OlderObjectLinkLayout(out, link);
  } else {
    ObjectLinkLayout(out, link);
  }
  return true;
}

bool ReadObjectLink(Catalog& catalog, PayloadReader& in, ObjectLinkData& link) {
  if (catalog.IsOlderForm()) {
    if (!ReadOlderInfobase(catalog, in, link)) return false;
    // Only an internal object has a class, so an external link must not skip these four bytes.
    if (!link.external) in.Skip(sizeof(uint32_t));
    OlderObjectLinkLayout(in, link);
  } else {
    ObjectLinkLayout(in, link);
  }
  return true;
}

void WriteProgramLink(const Catalog& catalog, std::string_view text, PayloadWriter& out) {
  out.Text(text.substr(0, MAX_PROGRAM_LINK));
  // The zero comes on top of the limit, so the longest older payload has 512 bytes of text and end
  // mark.
  if (catalog.IsOlderForm()) out.U8(0);
}

// Needs no catalog: the text ends at the first zero if there is one, and otherwise with the
// payload or at the limit.
std::string ReadProgramLink(PayloadReader& in) {
  return std::string(TextInField(in.TakeBytes(MAX_PROGRAM_LINK)));
}

bool WriteEmbeddedObject(Catalog& catalog, const EmbeddedObjectData& object, PayloadWriter& out) {
  const bool older_form = catalog.IsOlderForm();
  if (older_form && !WriteObjectClass(catalog, object.object, out)) return false;
  EmbeddedObjectLayout(out, object, older_form);
  return true;
}

EmbeddedObjectData ReadEmbeddedObject(const Catalog& catalog, PayloadReader& in) {
  const bool older_form = catalog.IsOlderForm();
  if (older_form) in.Skip(sizeof(uint32_t));
  auto object = EmptyRecord<EmbeddedObjectData>();
  EmbeddedObjectLayout(in, object, older_form);
  return object;
}

}  // namespace kestrune::client
