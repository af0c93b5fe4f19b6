/*
 * Parks copies of changed pages from the first unused page number on and later copies them home;
 * both functions derive that starting place from ROOT_NEXT_UNUSED_PAGE, so the header that
 * ParkPages writes is enough for PlaceParkedPages.
 */
#include "engine/storage/sharing/parked_pages.h"

#include "engine/storage/pages/damage.h"
#include "engine/storage/pages/page_store.h"

namespace kestrune::engine {
namespace {

constexpr uint16_t ROOT_PARKED_COUNT = 23;

PageNumber FirstParkingPlace(const ChangeBlock& changes) {
  return changes.Roots().Get(ROOT_NEXT_UNUSED_PAGE).value_or(FIRST_DATA_PAGE);
}

ChangeBlock WithParkedCount(ChangeBlock changes, uint32_t count) {
  IdValueTable roots = changes.Roots();
  roots.Set(ROOT_PARKED_COUNT, count);
  changes.SetRoots(roots);
  return changes;
}

}  // namespace

// A parked copy has its page's number where the stamp belongs; the stamp is the header's.
void ParkPages(PagedFile& file, const PrivatePages& pages, const ChangeBlock& changes) {
  PageNumber place = FirstParkingPlace(changes);
  for (const auto& [number, page] : pages.InFileOrder()) {
    PageImage copy = page->data;
    DiskPage(copy).SetStamp(number);
    file.WritePage(place++, copy);
  }
  // Written last: until the header has the count, the copies lie in unused pages and mean nothing.
  file.WriteChangeCounters(WithParkedCount(changes, static_cast<uint32_t>(pages.Count())));
}

void PlaceParkedPages(CachedFile& file) {
  const uint32_t count = file.Roots().Get(ROOT_PARKED_COUNT).value_or(0);
  if (count == 0) return;
  PageImage copy;
  const PageNumber first = FirstParkingPlace(file.Changes());
  for (uint32_t i = 0; i < count; ++i) {
    file.PagedFile::ReadPage(first + i, copy);
    const PageNumber number = DiskPage(copy).Stamp();
    // With `first` at 50, targets up to 49 pass, so placing one copy cannot overwrite another
    // still to be read.
    CheckSound(number >= FIRST_DATA_PAGE && number < first);
    DiskPage(copy).SetStamp(file.Stamp());
    file.WritePage(number, copy);
  }
  // Until here the copies stay counted, so a holder that dies earlier leaves the whole placing to
  // be repeated.
  file.WriteChangeCounters(WithParkedCount(file.Changes(), 0));
  file.Refresh();
}

}  // namespace kestrune::engine
