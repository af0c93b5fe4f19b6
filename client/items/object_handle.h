// An open named object.
#pragma once

#include "client/core/virezudu_handle.h"

struct ObjectHandle : kestrune::client::ListedHandle {
  ObjectHandle(VirezuduHandle& owner, uint32_t object_id, kestrune::client::EngineResource data)
      : infobase(owner), id(kestrune::client::MakeItemId(object_id)), stream(std::move(data)) {
    infobase.objects.Prepend(*this);
  }

  VirezuduHandle& infobase;
  const ItemId id;
  kestrune::client::EngineResource stream;
  bool created = false;
  bool written = false;
};
