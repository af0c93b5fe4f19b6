#pragma once

#include <string>

namespace kestrune::test {

enum class TourResult { NO_ERROR, NOT_OPENED, SOME_ERRORS };

// Opens what was once a rich infobase or its shadow, and searches, reads and changes all of it
// through kbx.h. It goes on after a failure, but fails the test when one has no error text, or
// the file is `sound`.
TourResult Tour(const std::string& path, bool sound);

}  // namespace kestrune::test
