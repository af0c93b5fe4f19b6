#pragma once

#include <kbx.h>

#include <string>

#include "gateway/base/gateway_heap.h"
#include "gateway/base/statistics.h"
#include "platform/graphics/geometry.h"

namespace kestrune::gateway {

// A picture of an infobase, as a GIF image of the size that was asked for.
class ConvertedObject {
 public:
  struct Key {
    std::string object_class;
    std::string name;
    std::string size;  // Such as "96,48". Any other text leaves the size to the picture.
  };

  static bool CanConvert(const Key& key);

  // Raises an error when the object cannot be read, or is no picture that can be shown.
  ConvertedObject(Key key, VirezuduHandle* infobase, const ItemId& id,
                  platform::Size pixels_per_inch);

  bool Matches(const Key& key) const;
  const HeapBytes& Gif() const { return gif_; }

 private:
  const Key key_;
  HeapBytes gif_;
  const Counted counted_{Statistic::OBJECTS};
};

}  // namespace kestrune::gateway
