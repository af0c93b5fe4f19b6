// All that a reader of an infobase looks at: a table of contents, the hits of a query, the tagged
// records, and a record list that is the union of those selected.
#pragma once

#include <memory>
#include <memory_resource>
#include <vector>

#include "client/records/set_handle.h"

struct ViewHandle : kestrune::client::ListedHandle {
  using EngineSet = kestrune::client::EngineSet;

  explicit ViewHandle(VirezuduHandle& owner);

  // The record at a position of the list, counted from 1.
  kestrune::protocol::RecordPath PathAt(uint32_t position) const;

  // The set that headings must have a record of in their branch, or null.
  kestrune::protocol::EngineObjectHandle* HeadingFilter() const;

  // These leave the old set in place when they throw.
  void RebuildHeadings();
  void RebuildList();

  // Rebuilds the list if it shows any of `changed`, which are VIEW_ bits.
  void UpdateList(uint32_t changed);

  VirezuduHandle& infobase;
  uint32_t viewed_sets = 0;
  EngineSet list;
  uint32_t list_count = 0;

  uint32_t heading_depth = 0;
  int headings_with_hits = 0;
  EngineSet headings;  // Null at depth 0.
  EngineSet tagged;    // Null until the first tagging.
  std::unique_ptr<SetHandle> hits;

  ReadOptions options = {};
  std::pmr::vector<ItemId> option_fields;  // Behind options.fields.
};
