// Content with a message of every kind.
#pragma once

#include <kbx.h>

#include <cstdint>
#include <functional>

namespace kestrune::test {

struct SampleItems {
  ItemId title = {}, year = {}, price = {}, day = {};  // Fields.
  ItemId highlighter = {}, char_style = {}, link_style = {}, para_style = {}, picture = {};
};

// `seed` varies the values of the fields. The older forms have no tables.
void WriteSampleContent(const SampleItems& items, uint32_t seed, bool with_table,
                        const std::function<void(int, uintptr_t, uintptr_t)>& sink);

}  // namespace kestrune::test
