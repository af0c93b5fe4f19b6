#include "client/core/class_table.h"

#include <algorithm>

#include "client/core/enumeration.h"
#include "client/core/virezudu_handle.h"

namespace kestrune::client {

using namespace protocol;

ClassTable::ClassTable(VirezuduHandle& infobase, const ClassFamily& family)
    : infobase_(infobase), family_(family), entries_(&infobase.pool) {}

void ClassTable::Load() {
  std::vector<uint32_t> stored;
  Enumerate(FE_ENUM_RESOURCES, infobase_.Engine(),
            EnumResourcesBlock{.pattern = "*", .resource_class = family_.stored_in},
            [&](const char*, uint16_t, uint32_t id, uint16_t) { stored.push_back(id); });

  entries_.clear();
  if (family_.built_in_name != nullptr) {
    entries_.push_back({family_.built_in_number, MakeName(family_.built_in_name)});
  }
  for (const uint32_t id : stored) LoadEntry(id);
}

uint16_t ClassTable::NumberOf(const char* name) {
  if (const auto number = FindLoaded(name)) return *number;
  return LoadEntry(GetNamedResourceId(infobase_, name, family_.stored_in));
}

uint16_t ClassTable::NumberOfOrNew(const char* name) {
  if (!FindLoaded(name) && !FindNamedResource(infobase_, name, family_.stored_in)) {
    Bytes number;
    AppendU16(number, NewNumber(name));
    CreateNamedResource(infobase_, name, family_.stored_in, number);
  }
  return NumberOf(name);
}

NameBuffer ClassTable::ClassOf(uint32_t resource_id) {
  const uint16_t number = GetNamedResourceClass(infobase_, resource_id);
  if (!FindLoaded(number)) Load();
  const Entry* entry = FindLoaded(number);
  if (entry == nullptr) Fail(CLIENT_ERR_NO_RESOURCE_TYPE);
  return entry->name;
}

uint32_t ClassTable::StoredIdOfClassOf(uint32_t resource_id) {
  return GetNamedResourceId(infobase_, ClassOf(resource_id).data(), family_.stored_in);
}

std::optional<uint16_t> ClassTable::FindLoaded(const char* name) const {
  CheckedName(name);
  for (const Entry& entry : entries_) {
    if (infobase_.characters.Compare(entry.name.data(), name) == 0) return entry.number;
  }
  return std::nullopt;
}

const ClassTable::Entry* ClassTable::FindLoaded(uint16_t number) const {
  const auto entry = std::ranges::find(entries_, number, &Entry::number);
  return entry != entries_.end() ? &*entry : nullptr;
}

uint16_t ClassTable::NewNumber(const char* name) {
  // The two families count apart but share the resource classes: a number that both gave out
  // would mix objects with VMX items.
  ClassTable& other =
      this == &infobase_.object_classes ? infobase_.vmx_kinds : infobase_.object_classes;
  other.Load();
  while (true) {
    const CounterBlock counter{.counter = family_.counter};
    const uint32_t value = Request(FE_NEXT_COUNTER_VALUE, infobase_.Engine(), counter).value;
    // A shadow's counters lie far above its master's.
    if (value > UINT16_MAX - FIRST_ASSIGNED_CLASS) Fail(CLIENT_ERR_SHADOW_NEW_CLASS, name);
    const auto number = static_cast<uint16_t>(FIRST_ASSIGNED_CLASS + value);
    if (!other.FindLoaded(number)) return number;
  }
}

uint16_t ClassTable::LoadEntry(uint32_t resource_id) {
  const uint16_t number = LoadU16(ReadNamedResource(infobase_, resource_id, sizeof number), 0);
  entries_.push_back({number, GetNamedResourceName(infobase_, resource_id)});
  return number;
}

}  // namespace kestrune::client
