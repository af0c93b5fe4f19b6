/*
 * Answers questions about an open infobase by passing each one on to the handle's tables, to the
 * field-table lookups or to the exported calls. No answer is kept here, so each question goes to
 * its source anew. The answers fail in two ways: those that return an optional turn certain
 * failures into nothing, while the plain ones let the exception through. NameBy does this for
 * exports that return a status, and AnswerIfAny for calls that throw.
 */
#include "client/items/infobase_catalog.h"

#include "client/core/virezudu_handle.h"
#include "client/items/field_table.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// Asks one of the exports that give the name of an ID.
std::optional<std::string> NameBy(decltype(Kbx_GetLevelName)* get_name, VirezuduHandle& infobase,
                                  uint32_t id) {
  // The export wants an ItemId record, so the bare number is wrapped first. Whatever the failing
  // status was, the caller learns only that there is no name.
  const ItemId item = MakeItemId(id);
  NameBuffer name = {};
  if (get_name(&infobase, &item, name.data()) != STATUS_OK) return std::nullopt;
  return name.data();
}

// Turns a ClientFailure into an empty answer. Exceptions of other types still pass through.
template <typename Question>
auto AnswerIfAny(Question ask) -> std::optional<decltype(ask())> {
  try {
    return ask();
  } catch (const ClientFailure&) {
    return std::nullopt;
  }
}

}  // namespace

bool InfobaseCatalog::IsOlderForm() const { return !infobase_.HasCurrentForm(); }
const BuiltInItems& InfobaseCatalog::BuiltIn() const { return infobase_.built_in; }
const CharacterTables& InfobaseCatalog::Characters() const { return infobase_.characters; }

std::optional<uint32_t> InfobaseCatalog::FindLevel(const std::string& name) {
  return FindLevelId(infobase_, name.c_str());
}

std::optional<std::string> InfobaseCatalog::LevelName(uint32_t level) {
  return NameBy(Kbx_GetLevelName, infobase_, level);
}

// Goes by depth and not by ID: for a level at depth 2 it gives the ID of the level at depth 3.
uint32_t InfobaseCatalog::LevelBelow(uint32_t level) {
  return infobase_.levels.GetLevelIdByDepth(infobase_.levels.GetDepth(level) + 1);
}

std::optional<uint32_t> InfobaseCatalog::FindItem(ItemKind kind, const std::string& name) {
  return FindItemId(infobase_, name.c_str(), kind);
}

std::optional<std::string> InfobaseCatalog::ItemName(uint32_t item) {
  return NameBy(Kbx_GetFieldName, infobase_, item);
}

std::optional<ItemKind> InfobaseCatalog::KindOf(uint32_t item) {
  return FindItemKind(infobase_, item);
}

// For the built-in text item this costs no request; for others the engine is asked.
bool InfobaseCatalog::HoldsText(uint32_t item) {
  return GetItemType(infobase_, item) == VALUE_TEXT;
}

// Uses Send, so that text the engine cannot read gives nothing instead of an exception. `value` is
// looked at only after a result of 0.
std::optional<double> InfobaseCatalog::ParseValue(uint32_t item, const std::string& text) {
  FieldValue value;
  const int16_t result =
      Send(FE_PARSE_FIELD_VALUE, infobase_.Engine(),
           ParseFieldValueBlock{.item_id = item, .text = text.c_str(), .value = &value});
  if (result != 0) return std::nullopt;
  // The engine answers 0 for a date that no picture reads, and indexes no such date.
  if (value.value_type == VALUE_DATE && value.integer == 0) return std::nullopt;
  // Whatever is not a VALUE_NUMBER is taken from `integer` and widened to double. A 0 counts as a
  // value here unless its type is VALUE_DATE, which has been dealt with above.
  return value.value_type == VALUE_NUMBER ? value.number : value.integer;
}

std::optional<uint32_t> InfobaseCatalog::FindName(ResourceClass name_class,
                                                  const std::string& name) {
  return FindNamedResource(infobase_, name.c_str(), name_class);
}

// Unlike FindName, this may add the name to the infobase.
uint32_t InfobaseCatalog::FindOrCreateName(ResourceClass name_class, const std::string& name) {
  return FindOrCreateNamedResource(infobase_, name.c_str(), name_class);
}

// For callers that can do without the name; NameOf throws where this gives nothing.
std::optional<std::string> InfobaseCatalog::TryNameOf(uint32_t id) {
  return AnswerIfAny([&] { return NameOf(id); });
}

std::string InfobaseCatalog::NameOf(uint32_t id) {
  return GetNamedResourceName(infobase_, id).data();
}

std::optional<uint32_t> InfobaseCatalog::ObjectClassId(uint32_t object) {
  return AnswerIfAny([&] { return infobase_.object_classes.StoredIdOfClassOf(object); });
}

}  // namespace kestrune::client
