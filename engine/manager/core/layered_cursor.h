#pragma once

#include <array>
#include <cstddef>

#include "engine/storage/index/merging_cursor.h"

namespace kestrune::engine {

// Reads one record type through all layers as one sequence. LayerStack positions it.
class LayeredCursor {
 public:
  // The cursor that sees every layer; null when none of them has a tree of the type.
  BTreeCursor* Top() {
    if (layer_count_ == 0) return nullptr;
    return layer_count_ == 1 ? &highest_ : &lower_[layer_count_ - 2];
  }

 private:
  friend class LayerStack;

  size_t layer_count_ = 0;
  BTreeCursor highest_;
  std::array<MergingCursor, MEMORY_LAYER> lower_;  // Each merges the one before with its own layer.
};

}  // namespace kestrune::engine
