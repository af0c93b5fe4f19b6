// Named objects are grouped in classes and VMX items in kinds. Each such group has a name and a
// number, which is the resource class of its members; a resource of its own stores the pair.
#pragma once

#include <kbx.h>

#include <memory_resource>
#include <optional>
#include <vector>

#include "client/core/named_resources.h"

namespace kestrune::client {

struct ClassFamily {
  ResourceClass stored_in;
  uint16_t counter;           // The infobase's counter that numbers new classes.
  const char* built_in_name;  // A class that is never stored, or null.
  uint16_t built_in_number;
};
constexpr ClassFamily OBJECT_CLASSES = {CLASS_OBJECT_CLASS, 1, nullptr, 0};
constexpr ClassFamily VMX_KINDS = {CLASS_VMX_KIND, 4, "Page Layout", CLASS_PAGE_LAYOUT};

class ClassTable {
 public:
  ClassTable(VirezuduHandle& infobase, const ClassFamily& family);

  void Load();

  // The number of a class. When it is new, the first throws and the second creates it.
  uint16_t NumberOf(const char* name);
  uint16_t NumberOfOrNew(const char* name);

  // The resource ID of a member of a class.
  uint32_t MemberId(const char* class_name, const char* name) {
    return GetNamedResourceId(infobase_, name, NumberOf(class_name));
  }

  // The name of the class that a resource belongs to.
  NameBuffer ClassOf(uint32_t resource_id);

  // The ID of the resource that stores that class: the older forms refer to a class by it.
  uint32_t StoredIdOfClassOf(uint32_t resource_id);

 private:
  struct Entry {
    uint16_t number;
    NameBuffer name;
  };

  std::optional<uint16_t> FindLoaded(const char* name) const;
  const Entry* FindLoaded(uint16_t number) const;
  uint16_t NewNumber(const char* name);
  uint16_t LoadEntry(uint32_t resource_id);

  VirezuduHandle& infobase_;
  ClassFamily family_;
  std::pmr::vector<Entry> entries_;
};

}  // namespace kestrune::client
