#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
  // A home of its own keeps each test process apart from the others, and from the user's.
  const kestrune::test::TempFolder home;
  setenv("KESTRUNE_HOME", home.Path().c_str(), 1);

  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
