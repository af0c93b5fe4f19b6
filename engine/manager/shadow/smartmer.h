// smartmer: merges the texts that a shadow and its master have for one record, and marks every
// difference with one of the merge fields. docs/shadows.md has examples.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/system/bytes.h"

namespace kestrune::engine {

class VirezuduManager;

inline constexpr uint32_t OMIT_MASTER_ADDITIONS = 0x1;
inline constexpr uint32_t OMIT_LOCAL_ADDITIONS = 0x4;

struct MergeOptions {
  bool three_way = false;  // Compare both texts with their base, where there is one.
  uint32_t omissions = 0;  // For a three-way merge only.
};

// The merged content stream, which is well-formed whatever the three are. `master` is empty for a
// record that the master has deleted. The merge fields are added to the top layer if need be.
Bytes SmartMergeRecord(VirezuduManager& manager, const std::optional<Bytes>& base, ByteView master,
                       ByteView shadow, const MergeOptions& options);

}  // namespace kestrune::engine
