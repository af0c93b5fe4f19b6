// The iterators over an infobase's levels, resources, field-table items and index terms.
#include <algorithm>
#include <cstring>

#include "client/items/field_table.h"
#include "client/items/iterator_handle.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

// Levels have an order of their own, which is not the engine's: they are read once, at the start.
class LevelIterator final : public IteratorHandle {
 public:
  // Reads all the levels at once, so later changes to them do not show in this walk. If a level
  // with ID 0 was reported, the first name is moved to the end: X, A, B becomes A, B, X. A pattern
  // may leave that level out, hence the flag; when it is set, the list has at least one name to
  // rotate.
  LevelIterator(VirezuduHandle& infobase, const char* pattern)
      : IteratorHandle(infobase.pool), characters_(infobase.characters), by_depth_(&infobase.pool) {
    bool begins_with_deepest = false;
    Enumerate(FE_ENUM_LEVELS, infobase.Engine(), EnumLevelsBlock{.pattern = CheckedName(pattern)},
              [&](const char* name, uint32_t id, int32_t) {
                begins_with_deepest |= id == 0;
                AddReported(name, by_depth_);
              });
    if (begins_with_deepest) std::rotate(by_depth_.begin(), by_depth_.begin() + 1, by_depth_.end());
  }

  // The engine's order is no help here, so the levels are compared one by one from the first. When
  // none matches, the answer is null and the place stays on the last level.
  const char* Find(const char* wanted) override {
    const char* name = Restart(Direction::FORWARD, 0);
    while (name != nullptr && characters_.Compare(name, wanted, std::strlen(wanted)) != 0) {
      name = Move(Direction::FORWARD, 0);
    }
    return name;
  }

 private:
  // The first batch is all of them.
  void Fetch(const char*, int16_t steps, Direction direction, Names& batch) override {
    // The one batch already holds every level, so a request to go on from a name gets nothing,
    // which Extend takes as the end.
    if (steps != 0) return;
    // A copy, because by_depth_ has to serve every later restart.
    batch = by_depth_;
    // Extend turns a backward batch round as it inserts it. Reversing it here first leaves the
    // window in forward order, with the walk standing on the last level.
    if (direction == Direction::BACKWARD) std::ranges::reverse(batch);
  }

  const CharacterTables& characters_;
  // Filled by the constructor and not changed afterwards.
  Names by_depth_;
};

// The text of a value may be rounded, or lack its century, and so cannot tell the engine where to
// go on from. The values are all read whenever the walk starts.
class ValueIterator final : public IteratorHandle {
 public:
  // Sends no request; the values are read when the walk first starts.
  ValueIterator(VirezuduHandle& infobase, uint32_t item)
      : IteratorHandle(infobase.pool), infobase_(infobase), item_(item) {}

  // Finds the place by counting. If 4 of 10 values lie from `wanted` on, a restart from the end
  // with a skip of 3 lands on the 7th, the first of those 4. The values are thus enumerated twice,
  // once to count and once to fill the window.
  const char* Find(const char* wanted) override {
    const size_t following = ValuesFrom(wanted).size();
    // With no value from `wanted` on, following - 1 would wrap round to a huge skip.
    if (following > 0) return Restart(Direction::BACKWARD, following - 1);
    // Drops the old place, so the next move starts a new walk: forward from the first value,
    // backward from the last.
    Forget();
    return nullptr;
  }

 private:
  // As with the levels, the first batch is complete and any request to go on gets nothing. A null
  // start reads from the first value.
  void Fetch(const char*, int16_t steps, Direction direction, Names& batch) override {
    if (steps != 0) return;
    batch = ValuesFrom(nullptr);
    if (direction == Direction::BACKWARD) std::ranges::reverse(batch);
  }

  // Collects without a limit, unlike EngineIterator, which stops at BATCH_SIZE. With values that
  // read 1.5, 1.7 and 1.5, passing the third to AddReported would throw away the first two; the
  // index tells such a twin from a repeated report.
  Names ValuesFrom(const char* start) {
    Names values(&infobase_.pool);
    Enumerate(FE_ENUM_FIELD_TERMS, infobase_.Engine(),
              EnumTermsBlock{.item_id = item_, .start = start, .pattern = "*"},
              [&](const char* text, uint16_t index) {
                // Only the first may be heard again; any other value may merely look like it.
                index == 0 ? AddReported(text, values) : values.push_back(MakeName(text));
              });
    return values;
  }

  VirezuduHandle& infobase_;
  uint32_t item_;
};

// Enters the iterator in the handle's list and gives the same pointer back, so that creating and
// listing fit in one expression. An iterator whose constructor throws never gets into the list.
IteratorHandle* Listed(VirezuduHandle& infobase, IteratorHandle* iterator) {
  infobase.iterators.Append(*iterator);
  return iterator;
}

// The iterator keeps its own copies of the request and the pattern, so callers may pass
// temporaries. No name is fetched until the first move.
template <typename Block>
IteratorHandle* NewIterator(VirezuduHandle& infobase, MethodCode code, const Block& request,
                            const char* pattern) {
  return Listed(infobase, new (infobase.pool) EngineIterator<Block>(
                              infobase.pool, code, infobase.Engine(), request, pattern));
}

// `engine_kind` is already the engine's number for the kind, so it must not go through EngineKind,
// which would add the offset again.
KbxStatus WalkItems(VirezuduHandle* infobase, uint16_t engine_kind, const char* pattern,
                    IteratorHandle** iterator) {
  return Guarded([&] {
    *iterator =
        NewIterator(*infobase, FE_ENUM_FIELDS, EnumFieldsBlock{.kind = engine_kind}, pattern);
  });
}

// For items whose terms are text: the engine can go on from a term by its text, so batches are
// enough.
KbxStatus WalkTerms(VirezuduHandle* infobase, uint32_t item, const char* pattern,
                    IteratorHandle** iterator) {
  return Guarded([&] {
    *iterator =
        NewIterator(*infobase, FE_ENUM_FIELD_TERMS, EnumTermsBlock{.item_id = item}, pattern);
  });
}

// Chooses the walk by what the item holds: text goes to the overload above, anything else to a
// ValueIterator. A name that does not exist throws before an iterator is made.
KbxStatus WalkTerms(VirezuduHandle* infobase, ItemKind kind, const char* name, const char* pattern,
                    IteratorHandle** iterator) {
  return Guarded([&]() -> KbxStatus {
    const uint32_t item = GetItemId(*infobase, name, kind);
    if (infobase->catalog->HoldsText(item)) return WalkTerms(infobase, item, pattern, iterator);
    CheckedName(pattern);  // It does not apply to values.
    *iterator = Listed(*infobase, new (infobase->pool) ValueIterator(*infobase, item));
    return STATUS_OK;
  });
}

}  // namespace

// Has no Guarded of its own, so a bad pattern throws to the caller, who must be ready for it.
IteratorHandle* kestrune::client::NewResourceIterator(VirezuduHandle& infobase,
                                                      uint16_t resource_class,
                                                      const char* pattern) {
  const EnumResourcesBlock request{.resource_class = resource_class};
  return NewIterator(infobase, FE_ENUM_RESOURCES, request, pattern);
}

// Since the levels are read on creation, an engine failure shows up here and not at the first
// move.
KbxStatus Kbx_CreateLevelIterator(VirezuduHandle* infobase, const char* pattern,
                                  IteratorHandle** iterator) {
  return Guarded([&] {
    *iterator = Listed(*infobase, new (infobase->pool) LevelIterator(*infobase, pattern));
  });
}

KbxStatus Kbx_CreateFieldIterator(VirezuduHandle* infobase, const char* pattern,
                                  IteratorHandle** iterator) {
  return WalkItems(infobase, ITEM_FIELD, pattern, iterator);
}

KbxStatus Kbx_CreateHighlighterIterator(VirezuduHandle* infobase, const char* pattern,
                                        IteratorHandle** iterator) {
  return WalkItems(infobase, ITEM_HIGHLIGHTER, pattern, iterator);
}

KbxStatus Kbx_CreateGroupIterator(VirezuduHandle* infobase, const char* pattern,
                                  IteratorHandle** iterator) {
  return WalkItems(infobase, ITEM_GROUP, pattern, iterator);
}

// Relies on LoadBuiltInItems having filled in the ID. An item that was not found has ID 0, and
// that is what the walk then asks for.
KbxStatus Kbx_CreateTermIterator(VirezuduHandle* infobase, const char* pattern,
                                 IteratorHandle** iterator) {
  return WalkTerms(infobase, infobase->built_in.text, pattern, iterator);
}

KbxStatus Kbx_CreateNoteTermIterator(VirezuduHandle* infobase, const char* pattern,
                                     IteratorHandle** iterator) {
  return WalkTerms(infobase, infobase->built_in.note, pattern, iterator);
}

KbxStatus Kbx_CreatePopupTermIterator(VirezuduHandle* infobase, const char* pattern,
                                      IteratorHandle** iterator) {
  return WalkTerms(infobase, infobase->built_in.popup, pattern, iterator);
}

// The field may hold text or values, so the overload that looks up its name and type is used.
KbxStatus Kbx_CreateFieldTermIterator(VirezuduHandle* infobase, const char* field,
                                      const char* pattern, IteratorHandle** iterator) {
  return WalkTerms(infobase, ItemKind::FIELD, field, pattern, iterator);
}

// Takes the same road as a field, with the name looked up among the highlighters. Those made by
// Kbx_AddHighlighter have a text type.
KbxStatus Kbx_CreateHighlighterTermIterator(VirezuduHandle* infobase, const char* highlighter,
                                            const char* pattern, IteratorHandle** iterator) {
  return WalkTerms(infobase, ItemKind::HIGHLIGHTER, highlighter, pattern, iterator);
}
