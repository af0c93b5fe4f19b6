#pragma once

#include <cstdint>

namespace kestrune::engine {

// What the packed form of a record depends on besides its layout and layer: the format of the
// bottom file of the layers that its store belongs to.
struct StoredForm {
  uint16_t format_number = 16;
  bool wide_ids = false;
};

}  // namespace kestrune::engine
