#include "client/records/view_handle.h"

#include <utility>

#include "client/core/failure_words.h"
#include "client/records/record_reader.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

ViewHandle::ViewHandle(VirezuduHandle& owner)
    : infobase(owner),
      list(NewEmptySet(owner)),
      hits(new (owner.pool) SetHandle(owner, NewEmptySet(owner))),
      option_fields(&owner.pool) {
  infobase.views.Append(*this);
}

RecordPath ViewHandle::PathAt(uint32_t position) const {
  return PathInSet(list.get(), position - 1);
}

EngineObjectHandle* ViewHandle::HeadingFilter() const {
  return headings_with_hits ? hits->Engine() : nullptr;
}

void ViewHandle::RebuildHeadings() {
  headings = heading_depth > 0 ? NewHeadingSet(infobase, heading_depth, HeadingFilter()) : nullptr;
}

void ViewHandle::RebuildList() {
  const bool shows_all = viewed_sets & VIEW_ALL_RECORDS;
  EngineSet rebuilt = shows_all ? NewUniverseSet(infobase) : NewEmptySet(infobase);
  const std::pair<uint32_t, EngineObjectHandle*> sources[] = {
      {VIEW_HEADINGS, headings.get()}, {VIEW_HITS, hits->Engine()}, {VIEW_TAGGED, tagged.get()}};
  for (const auto& [bit, source] : sources) {
    if (shows_all || !(viewed_sets & bit) || source == nullptr) continue;
    Request(FE_ADD_SET_RECORDS, rebuilt.get(), SetRangeBlock{.source = source});
  }
  list_count = CountSet(rebuilt.get());
  list = std::move(rebuilt);
}

void ViewHandle::UpdateList(uint32_t changed) {
  if (viewed_sets & changed) RebuildList();
}

namespace {

// Changes what the table of contents is made from, and starts it afresh.
template <typename Value>
KbxStatus SetHeadingOption(ViewHandle* view, Value& option, Value value) {
  return Guarded([&] {
    option = value;
    view->RebuildHeadings();
    view->UpdateList(VIEW_HEADINGS);
  });
}

KbxStatus FindHit(const ViewHandle& view, int mode, uint32_t position, uint32_t& found) {
  const uint32_t hit_count = view.hits->record_count;
  if (hit_count == 0) return SetClientError(CLIENT_ERR_END_OF_DATA);

  if (mode == FIND_FIRST_HIT || mode == FIND_LAST_HIT) {
    const uint32_t hit = mode == FIND_FIRST_HIT ? 0 : hit_count - 1;
    const SetPlace place = MapBetweenSets(view.hits->Engine(), hit, view.list.get());
    if (place.comparison != KBX_FOUND) return SetClientError(CLIENT_ERR_END_OF_DATA);
    found = place.position + 1;
    return STATUS_OK;
  }
  if (mode != FIND_NEXT_HIT && mode != FIND_PREVIOUS_HIT) {
    return SetClientError(CLIENT_ERR_END_OF_DATA);
  }

  // The engine counts from 0 and begins with the record that it is given.
  const bool forward = mode == FIND_NEXT_HIT;
  FindSetRecordBlock search{
      .other = view.hits->Engine(), .start = forward ? position : position - 2, .forward = forward};
  const int16_t result = Send(FE_FIND_SET_RECORD, view.list.get(), search);
  if (result == FE_OK) found = search.index + 1;
  return MapEngineError(result);
}

}  // namespace

KbxStatus KbxX_CreateView(VirezuduHandle* infobase, ViewNotifyCallback, void*, ViewHandle** view) {
  return Guarded([&] {
    const FailureSubject subject("make a view", infobase->path);
    *view = new (infobase->pool) ViewHandle(*infobase);
  });
}

void KbxX_DestroyView(ViewHandle* view) { delete view; }

// The record list.

KbxStatus KbxX_GetRecordCount(ViewHandle* view, uint32_t* count) {
  *count = view->list_count;
  return STATUS_OK;
}

KbxStatus KbxX_GetViewedSets(ViewHandle* view, uint32_t* sets) {
  *sets = view->viewed_sets;
  return STATUS_OK;
}

KbxStatus KbxX_SetViewedSets(ViewHandle* view, uint32_t sets) {
  return Guarded([&] {
    const uint32_t before = std::exchange(view->viewed_sets, sets);
    // Or a second try would find nothing to do, and report success.
    const CallOnUnwind restore([&] { view->viewed_sets = before; });
    if (sets != before) view->RebuildList();
  });
}

KbxStatus KbxX_GetRecordID(ViewHandle* view, uint32_t position, RecordId* id) {
  return Guarded([&] {
    const FailureSubject subject([&] { return "find " + PositionWords(position, "a view"); },
                                 view->infobase.path);
    *id = view->infobase.record_ids.EnginePathToRecordId(view->PathAt(position));
  });
}

KbxStatus KbxX_FindRecordByID(ViewHandle* view, const RecordId* id, uint32_t* position,
                              int* comparison) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "find " + RecordWords(id); },
                                 view->infobase.path);
    const SetPlace place =
        LocateInSet(view->list.get(), view->infobase.record_ids.RecordIdToEnginePath(*id));
    *position = place.position + 1;
    StoreIfWanted(comparison, place.comparison);
  });
}

KbxStatus KbxX_Select(ViewHandle* view, const ReadOptions* options) {
  return Guarded([&] {
    CheckArgument(options != nullptr && options->size >= sizeof(ReadOptions));
    CheckArgument(options->fields != nullptr || options->field_count == 0);
    view->option_fields.assign(options->fields, options->fields + options->field_count);
    view->options = *options;
    view->options.fields = view->option_fields.data();
  });
}

KbxStatus KbxX_ReadRecord(ViewHandle* view, uint32_t position, ContentCallback callback,
                          void* user_value) {
  if (position == 0 || position > view->list_count) return SetClientError(CLIENT_ERR_END_OF_DATA);
  return Guarded([&] {
    const FailureSubject subject([&] { return "read " + PositionWords(position, "a view"); },
                                 view->infobase.path);
    ReadOptions options = view->options;
    if (options.query_set != nullptr) options.query_set = view->hits.get();
    ReadRecordContent(view->infobase, view->PathAt(position), &options, callback, user_value);
  });
}

// The table of contents.

uint32_t KbxX_GetHeadingDepth(ViewHandle* view) { return view->heading_depth; }

KbxStatus KbxX_SetHeadingDepth(ViewHandle* view, uint32_t depth) {
  return SetHeadingOption(view, view->heading_depth, depth);
}

int KbxX_GetHeadingsWithHits(ViewHandle* view) { return view->headings_with_hits; }

KbxStatus KbxX_SetHeadingsWithHits(ViewHandle* view, int with_hits) {
  return SetHeadingOption(view, view->headings_with_hits, with_hits);
}

KbxStatus KbxX_AddChildren(ViewHandle* view, uint32_t position, int all_descendants) {
  return Guarded([&] {
    if (!view->headings) return;
    AddBranch(view->headings.get(), view->PathAt(position), all_descendants, view->HeadingFilter());
    view->UpdateList(VIEW_HEADINGS);
  });
}

KbxStatus KbxX_RemoveChildren(ViewHandle* view, uint32_t position) {
  return Guarded([&] {
    if (!view->headings) return;
    RemoveBranch(view->headings.get(), view->PathAt(position));
    view->UpdateList(VIEW_HEADINGS);
  });
}

KbxStatus KbxX_GetBranchPlusMinus(ViewHandle* view, uint32_t position, int* state) {
  return Guarded([&] {
    *state = KBX_BRANCH_LEAF;
    if (!view->headings) return;
    *state = BranchState(view->headings.get(), view->PathAt(position), view->HeadingFilter());
  });
}

// The hits.

KbxStatus KbxX_Search(ViewHandle* view, const char* query) {
  return KbxX_AsyncSearch(view, query, nullptr, nullptr);
}

KbxStatus KbxX_AsyncSearch(ViewHandle* view, const char* query, QueryProgressCallback progress,
                           void* user_value) {
  return Guarded([&] {
    const FailureSubject subject("search", view->infobase.path);
    SetHandle* found = nullptr;
    Check(Kbx_AsyncCreateQuerySet(&view->infobase, query, progress, user_value, &found));
    view->hits.reset(found);
    if (view->headings_with_hits) view->RebuildHeadings();
    view->UpdateList(view->headings_with_hits ? VIEW_HITS | VIEW_HEADINGS : VIEW_HITS);
  });
}

KbxStatus KbxX_GetHitCount(ViewHandle* view, uint32_t* count) {
  *count = view->hits->record_count;
  return STATUS_OK;
}

KbxStatus KbxX_GetBranchHits(ViewHandle* view, uint32_t position, uint32_t* count) {
  return Guarded([&] { *count = CountBranch(view->hits->Engine(), view->PathAt(position)); });
}

KbxStatus KbxX_GetHitNumber(ViewHandle* view, uint32_t position, uint32_t* number) {
  return Guarded([&] {
    const SetPlace place = MapBetweenSets(view->list.get(), position - 1, view->hits->Engine());
    const uint32_t reached = place.position + (place.comparison == KBX_NEXT_AFTER ? 0 : 1);
    *number = view->hits->record_count > 0 ? reached : 0;
  });
}

KbxStatus KbxX_FindRecord(ViewHandle* view, int mode, uint32_t position, uint32_t* found) {
  return Guarded([&] { return FindHit(*view, mode, position, *found); });
}

KbxStatus KbxX_EnumQueryMap(ViewHandle* view, QueryMapCallback callback, void* user_value) {
  return Kbx_EnumQueryMap(view->hits.get(), callback, user_value);
}

// The tags.

KbxStatus KbxX_Tag(ViewHandle* view, int tag, uint32_t position, uint32_t count) {
  return Guarded([&] {
    if (!view->tagged) view->tagged = NewEmptySet(view->infobase);
    Request(tag ? FE_ADD_SET_RECORDS : FE_REMOVE_SET_RECORDS, view->tagged.get(),
            SetRangeBlock{.source = view->list.get(), .first = position - 1, .count = count});
    view->UpdateList(VIEW_TAGGED);
  });
}

KbxStatus KbxX_GetTagCount(ViewHandle* view, uint32_t* count) {
  return Guarded([&] { *count = view->tagged ? CountSet(view->tagged.get()) : 0; });
}

KbxStatus KbxX_IsRecordTagged(ViewHandle* view, uint32_t position, int* tagged) {
  return Guarded([&] {
    *tagged =
        view->tagged &&
        MapBetweenSets(view->list.get(), position - 1, view->tagged.get()).comparison == KBX_FOUND;
  });
}
