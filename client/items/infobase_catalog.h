// The catalog of an open infobase.
#pragma once

#include "client/core/catalog.h"
#include "client/core/heap_pool.h"

namespace kestrune::client {

// Holds nothing but a reference to the handle, so it must not be used after the handle is gone.
class InfobaseCatalog final : public Catalog, public PoolObject {
 public:
  // Asks the infobase nothing, so it can be built before the handle's tables are filled.
  explicit InfobaseCatalog(VirezuduHandle& infobase) : infobase_(infobase) {}

  bool IsOlderForm() const override;
  // Refers to the handle's own record, so IDs filled in later show through it.
  const BuiltInItems& BuiltIn() const override;
  const CharacterTables& Characters() const override;

  std::optional<uint32_t> FindLevel(const std::string& name) override;
  std::optional<std::string> LevelName(uint32_t level) override;
  // Has no empty answer, unlike the lookups around it.
  uint32_t LevelBelow(uint32_t level) override;

  std::optional<uint32_t> FindItem(ItemKind kind, const std::string& name) override;
  std::optional<std::string> ItemName(uint32_t item) override;
  std::optional<ItemKind> KindOf(uint32_t item) override;
  bool HoldsText(uint32_t item) override;
  std::optional<double> ParseValue(uint32_t item, const std::string& text) override;

  std::optional<uint32_t> FindName(ResourceClass name_class, const std::string& name) override;
  uint32_t FindOrCreateName(ResourceClass name_class, const std::string& name) override;
  std::optional<std::string> TryNameOf(uint32_t id) override;
  // Throws when the name cannot be had; TryNameOf is the form that does not.
  std::string NameOf(uint32_t id) override;
  std::optional<uint32_t> ObjectClassId(uint32_t object) override;

 private:
  VirezuduHandle& infobase_;
};

}  // namespace kestrune::client
