#include "gateway/pages/query_view.h"

#include <algorithm>

#include "gateway/base/gateway_error.h"
#include "gateway/base/text_string.h"
#include "gateway/resources/texts.h"
#include "platform/system/ascii.h"
#include "platform/system/clock.h"

namespace kestrune::gateway {
namespace {

// The gateway makes one engine call at a time, so a search that runs longer is stopped rather than
// keep every other visitor waiting.
constexpr platform::Milliseconds SEARCH_TIME_LIMIT{5000};

class SearchClock {
 public:
  // A progress callback: answers 0 to stop.
  static int KeepSearching(void* self, SetHandle*, int phase, const char**) {
    auto& clock = *static_cast<SearchClock*>(self);
    if (phase == QUERY_PHASE_DONE) return 0;
    clock.stopped_ = platform::TickCount() - clock.start_ > SEARCH_TIME_LIMIT;
    return !clock.stopped_;
  }

  bool Stopped() const { return stopped_; }

 private:
  const platform::Milliseconds start_ = platform::TickCount();
  bool stopped_ = false;
};

}  // namespace

void QueryView::Destroyer::operator()(ViewHandle* view) const {
  const ClientLock lock;
  KbxX_DestroyView(view);
}

QueryView::QueryView(VirezuduHandle* infobase, const char* query, int create_line, int search_line)
    : infobase_(infobase), searched_(query != NO_QUERY) {
  ViewHandle* view = nullptr;
  Require(KbxX_CreateView(infobase, nullptr, nullptr, &view), create_line);
  view_.reset(view);
  if (!searched_) return;
  SearchClock clock;
  Require(KbxX_AsyncSearch(view, query, SearchClock::KeepSearching, &clock), search_line);
  if (clock.Stopped()) {
    Raise(ErrorCode::REQUEST, 0, {Source::REQUESTS, search_line}, texts::SEARCH_STOPPED);
  }
}

uint32_t QueryView::ResolveRecordAddress(std::string_view address) const {
  int64_t position = 1;
  if (address.starts_with("{@")) {
    position = LeadingNumber(address.substr(2));
  } else if (address.starts_with('{')) {
    const RecordId id = ParseIdentifier(address);
    uint32_t found = 0;
    Require(KbxX_FindRecordByID(Handle(), &id, &found, nullptr), 617);
    position = found;
  }
  return static_cast<uint32_t>(std::clamp<int64_t>(position, 1, std::max(record_count_, 1u)));
}

void QueryView::Select(ReadOptions options, bool mark_hits, int line) {
  options.size = sizeof options;
  // Any set at all stands for the view's own query.
  options.query_set = mark_hits ? reinterpret_cast<SetHandle*>(Handle()) : nullptr;
  Require(KbxX_Select(Handle(), &options), line);
}

void QueryView::Recount(int line) { Require(KbxX_GetRecordCount(Handle(), &record_count_), line); }

DocumentView::DocumentView(VirezuduHandle* infobase, const char* query)
    : QueryView(infobase, query, 236, 251),
      is_jump_(EqualIgnoringCase(std::string_view(query).substr(0, 5), "[JUMP")) {
  ReadOptions options = {};
  options.all_content = 1;
  Select(options, IsSearched(), 275);
}

void DocumentView::Show(const DisplayOptions& options) {
  const uint32_t sets = options.hits_only && HasHitsToVisit() ? VIEW_HITS : VIEW_ALL_RECORDS;
  if (sets == viewed_sets_) return;
  viewed_sets_ = 0;  // Unknown, should this fail.
  Require(KbxX_SetViewedSets(Handle(), sets), 321);
  Recount(321);
  viewed_sets_ = sets;
}

std::optional<uint32_t> DocumentView::FindHit(int mode, uint32_t position) const {
  uint32_t found = 0;
  if (KbxX_FindRecord(Handle(), mode, position, &found) != STATUS_OK) return std::nullopt;
  return found;
}

TocView::TocView(VirezuduHandle* infobase, const char* query)
    : QueryView(infobase, query, 92, 108) {
  Require(KbxX_SetViewedSets(Handle(), viewed_sets_), 92);
  SelectHeadingText(0, 131);
  Require(KbxX_SetHeadingDepth(Handle(), depth_), 131);
  Recount(131);
}

void TocView::Show(const DisplayOptions& options) {
  const bool with_hits = IsSearched() && options.headings_with_hits;
  const bool with_excerpts = IsSearched() && options.words_around_hits;
  const uint32_t sets = with_excerpts ? VIEW_HEADINGS | VIEW_HITS : VIEW_HEADINGS;
  if (sets != viewed_sets_ || with_hits != headings_with_hits_) {
    viewed_sets_ = 0;  // Unknown, should this fail.
    Require(KbxX_SetViewedSets(Handle(), sets), 179);
    Require(KbxX_SetHeadingsWithHits(Handle(), with_hits), 179);
    Recount(179);
    viewed_sets_ = sets;
    headings_with_hits_ = with_hits;
  }
  const uint32_t width = with_excerpts ? std::max(*options.words_around_hits, 0) : 0;
  if (width != excerpt_width_) SelectHeadingText(width, 202);
}

// Even at the same depth: it opens again every heading down to it, as a collapse may have closed
// some.
void TocView::SetDepth(int32_t depth) {
  Require(KbxX_SetHeadingDepth(Handle(), depth), 359);
  depth_ = depth;
  Recount(359);
}

void TocView::Expand(uint32_t position, bool all_descendants) {
  if (KbxX_AddChildren(Handle(), position, all_descendants) == STATUS_OK) Recount(563);
}

void TocView::Collapse(uint32_t position) {
  if (KbxX_RemoveChildren(Handle(), position) == STATUS_OK) Recount(563);
}

void TocView::SelectHeadingText(uint32_t excerpt_width, int line) {
  ReadOptions options = {};
  options.heading_text = 1;
  options.excerpt_width = excerpt_width;
  Select(options, excerpt_width != 0, line);
  excerpt_width_ = excerpt_width;
}

}  // namespace kestrune::gateway
