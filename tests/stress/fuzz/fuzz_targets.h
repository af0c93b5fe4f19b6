// The places where bytes from outside are taken apart. Each target may refuse its input with its
// own kind of error; any other exception, a crash or a broken promise is a fault.
#pragma once

#include <stdexcept>
#include <vector>

#include "platform/system/bytes.h"

namespace kestrune::test {

struct FuzzTarget {
  const char* name;
  std::vector<Bytes> (*seeds)();  // Sound inputs to set out from.
  void (*run)(ByteView input);
};

extern const FuzzTarget QUERY_TARGET, SEARCH_TARGET, CONTENT_TARGET, REQUEST_TARGET, BITMAP_TARGET,
    METAFILE_TARGET;

inline constexpr const FuzzTarget* FUZZ_TARGETS[] = {&QUERY_TARGET,   &SEARCH_TARGET,
                                                     &CONTENT_TARGET, &REQUEST_TARGET,
                                                     &BITMAP_TARGET,  &METAFILE_TARGET};

inline void Promise(bool kept, const char* what) {
  if (!kept) throw std::logic_error(what);
}

inline Bytes ToBytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace kestrune::test
