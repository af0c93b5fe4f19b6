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
    platform::Size size;  // A side of 0 is left to the picture.
  };

  static bool CanConvert(const Key& key);
  // Of a text such as "96,48" or "96": what it does not give is 0.
  static platform::Size RequestedSize(std::string_view text);

  // Raises an error when the object cannot be read, or is no picture that can be shown.
  ConvertedObject(Key key, VirezuduHandle* infobase, const ItemId& id,
                  platform::Size pixels_per_inch);

  bool Matches(const Key& key) const;
  const HeapBytes& Gif() const { return gif_; }
  size_t SizeInBytes() const { return gif_.size(); }

 private:
  const Key key_;
  HeapBytes gif_;
  const Counted counted_{Statistic::OBJECTS};
};

}  // namespace kestrune::gateway
