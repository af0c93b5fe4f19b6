// The program `fuzzer`, which only the fuzz preset builds:
//   FUZZ_TARGET=NAME fuzzer [libFuzzer's options] CORPUS_FOLDER
//   FUZZ_TARGET=NAME fuzzer FAILED_INPUT
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "tests/stress/fuzz/fuzz_targets.h"
#include "tests/support/temp_folder.h"

using namespace kestrune::test;

namespace {

const FuzzTarget& ChosenTarget() {
  const char* name = std::getenv("FUZZ_TARGET");
  for (const FuzzTarget* target : FUZZ_TARGETS) {
    if (name && std::string_view(name) == target->name) return *target;
  }
  std::cerr << "FUZZ_TARGET names no target.\n";
  std::exit(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static const TempFolder home;
  setenv("KESTRUNE_HOME", home.Path().c_str(), 1);

  const std::filesystem::path corpus = (*argv)[*argc - 1];
  int number = 0;
  for (const kestrune::Bytes& seed : ChosenTarget().seeds()) {
    ChosenTarget().run(seed);  // Loads the engine, if need be, before coverage is counted.
    if (!is_directory(corpus)) continue;
    WriteFile(corpus / ("seed-" + std::to_string(number++)), kestrune::AsText(seed));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzTarget& target = ChosenTarget();
  target.run({data, size});
  return 0;
}
