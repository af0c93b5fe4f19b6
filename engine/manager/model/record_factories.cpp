#include "engine/manager/model/record_factories.h"

#include "engine/manager/model/key_matchers.h"
#include "engine/storage/index/record_factory.h"

namespace kestrune::engine {
namespace {

template <typename Entry>
std::unique_ptr<IndexRecord> Make() {
  return std::make_unique<Entry>();
}

template <typename... Entries>
void Register() {
  (RegisterRecordFactory(Entries::Layout(), Make<Entries>), ...);
}

template <uint16_t FORMAT_NUMBER>
std::unique_ptr<IndexRecord> MakeRecordEntry() {
  return std::make_unique<RecordEntry>(FORMAT_NUMBER);
}

template <uint16_t... FORMAT_NUMBERS>
void RegisterRecordEntry() {
  (RegisterRecordFactory(RecordEntry::LayoutOfFormat(FORMAT_NUMBERS),
                         MakeRecordEntry<FORMAT_NUMBERS>),
   ...);
}

}  // namespace

bool RegisterRecordClasses() {
  RegisterRecordEntry<10, 16>();  // The short layout and the long one.
  Register<RecordIdEntry, LevelDefinition, LevelIndexEntry, ItemDefinition, ItemNameEntry,
           ResourceEntry, ResourceNameEntry, FieldWordEntry, FieldLongEntry, FieldNumberEntry,
           SecurityEntry>();
  return true;
}

}  // namespace kestrune::engine
