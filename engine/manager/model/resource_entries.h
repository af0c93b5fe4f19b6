// The entries of a named resource: under its ID, and under its class and name.
#pragma once

#include <string>

#include "engine/manager/model/change_bits.h"
#include "engine/manager/model/name_key.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

class ResourceEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 6;

  ResourceEntry() : IndexRecord(Layout()) {}
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }

  // CHANGED_NAME covers the class too, and CHANGED_DATA the size and the compressed flag.
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override;

  uint32_t resource_id = 0;
  uint16_t resource_class = 0;
  std::string name;
  BlockAddress data;
  uint32_t size = 0;
  uint32_t commit_stamp = 0;
  uint16_t compressed = 0;
};

class ResourceNameEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 5;

  ResourceNameEntry() : IndexRecord(Layout()) {}
  explicit ResourceNameEntry(const Language& language) : ResourceNameEntry() { Bind(language); }
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }
  void Bind(const Language& language) override { name.Bind(language); }

  void SetFromResource(const ResourceEntry& resource);

  uint16_t resource_class = 0;
  NameKey name;
  uint32_t resource_id = 0;
  uint32_t hidden_id = 0;  // In an entry that hides another: the resource that had the name.
};

}  // namespace kestrune::engine
