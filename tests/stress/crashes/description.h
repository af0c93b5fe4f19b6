#pragma once

#include <string>

#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

constexpr uint16_t DESCRIBED_RESOURCE_CLASS = 1;

// The title, levels, groups, records and resources of an infobase, without the IDs, which depend
// on how often a change was tried. Throws unless the records' IDs lead back to them and the index
// matches their text, whose words must be in lower case.
std::string DescribeInfobase(const Infobase& book);

}  // namespace kestrune::test
