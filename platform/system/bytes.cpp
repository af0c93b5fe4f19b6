#include "platform/system/bytes.h"

namespace kestrune {

void ThrowOutOfBounds() { throw OutOfBounds(); }

}  // namespace kestrune
