// The four fields with which a merged text shows who added or deleted what.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrune::engine {

class VirezuduManager;

enum MergeField { LOCAL_ADDITIONS, LOCAL_DELETIONS, MASTER_ADDITIONS, MASTER_DELETIONS };

// Item IDs, by MergeField.
using MergeFieldIds = std::array<uint32_t, 4>;

// Those that are missing are written into the top layer, each with its display format.
MergeFieldIds FindOrAddMergeFields(VirezuduManager& manager);

bool IsMergeField(std::string_view name, uint16_t kind);

}  // namespace kestrune::engine
