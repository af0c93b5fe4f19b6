/*
 * Looks up the formats of an infobase's items and remembers each answer, so that the library is
 * asked once per item; FindOrDefault() puts a plain format in place of a missing one.
 */
#include "gateway/pages/format_catalog.h"

#include "gateway/base/client_library.h"

namespace kestrune::gateway {
namespace {

constexpr TextFormat DEFAULT_FORMAT = {.mask = KBX_ALL_ATTRIBUTES, .twips = 200};

}  // namespace

std::optional<TextFormat> FormatCatalog::Find(Kind kind, const ItemId& id) {
  const auto [known, is_new] = known_.try_emplace({kind, id.parts[0]});
  // The new entry starts out as nothing and stays so when the read fails, so a failure is
  // remembered too and not tried again.
  if (is_new) {
    auto format = Sized<CharFormat>();
    if (Read(kind, id, format) == STATUS_OK) known->second = TextFormat::Of(format);
  }
  return known->second;
}

TextFormat FormatCatalog::FindOrDefault(Kind kind, const ItemId& id) {
  return Find(kind, id).value_or(DEFAULT_FORMAT);
}

KbxStatus FormatCatalog::Read(Kind kind, const ItemId& id, CharFormat& format) const {
  // The library hands these out along with the character format; they are dropped on return.
  auto header = Sized<ParaStyleHeader>();
  auto paragraph = Sized<ParaFormat>();
  switch (kind) {
    case Kind::LEVEL: return Kbx_ReadLevel(infobase_, &id, &header, &paragraph, &format);
    case Kind::PARAGRAPH_STYLE:
      return Kbx_ReadParaStyle(infobase_, &id, &header, &paragraph, &format);
    case Kind::CHARACTER_STYLE: return Kbx_ReadCharStyle(infobase_, &id, &format);
    case Kind::LINK_STYLE: return Kbx_ReadLinkStyle(infobase_, &id, &format);
    case Kind::FIELD: return Kbx_ReadField(infobase_, &id, &format, nullptr);
    case Kind::HIGHLIGHTER: return Kbx_ReadHighlighter(infobase_, &id, &format);
  }
  return STATUS_FAILED;
}

}  // namespace kestrune::gateway
