// A VMX item open for writing.
#pragma once

#include "client/content/content_encoder.h"
#include "client/core/virezudu_handle.h"

// The order of the fields matters: `writer` works on `stream`, which must be built before it and
// destroyed after it.
struct VmxItemHandle : kestrune::client::ListedHandle {
  VmxItemHandle(VirezuduHandle& owner, uint32_t item_id, kestrune::client::EngineResource data);

  VirezuduHandle& infobase;
  const ItemId id;
  kestrune::client::EngineResource stream;
  kestrune::client::ContentWriterState writer;
};
