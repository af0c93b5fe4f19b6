/*
 * Keeps a table from a layout's address to the function that makes its record, filled by
 * registration and read on each creation.
 */
#include "engine/storage/index/record_factory.h"

#include <map>

#include "engine/storage/index/index_record.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

std::map<const RecordLayout*, RecordFactory>& RecordFactoryRegistry() {
  // Built on the first call, so static initialisers may register in any order across source files.
  static std::map<const RecordLayout*, RecordFactory> factories;
  return factories;
}

}  // namespace

void RegisterRecordFactory(const RecordLayout& layout, RecordFactory factory) {
  RecordFactoryRegistry()[&layout] = factory;
}

std::unique_ptr<IndexRecord> CreateRecordOfType(const RecordLayout& layout) {
  const auto entry = RecordFactoryRegistry().find(&layout);
  if (entry == RecordFactoryRegistry().end()) Throw(IMPOSSIBLE_ARGUMENT);
  return entry->second();
}

}  // namespace kestrune::engine
