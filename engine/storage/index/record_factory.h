// Makes a record of the class that has a given layout.
#pragma once

#include <memory>

namespace kestrune::engine {

class IndexRecord;
struct RecordLayout;

using RecordFactory = std::unique_ptr<IndexRecord> (*)();

// Call it from a static initialiser.
void RegisterRecordFactory(const RecordLayout& layout, RecordFactory factory);

// A new, empty record. Throws IMPOSSIBLE_ARGUMENT for a layout that was not registered.
std::unique_ptr<IndexRecord> CreateRecordOfType(const RecordLayout& layout);

}  // namespace kestrune::engine
