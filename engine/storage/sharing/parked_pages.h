// How a lock file, which has no log, takes a change of several pages whole or not at all. Copies of
// the new pages are first parked behind the last page in use, and the header says how many they
// are. If their writer then dies, the next holder of the file puts them in their places.
//
// This withstands the death of a process and not a power cut, which no claim outlives anyway.
#pragma once

#include "engine/storage/files/cached_file.h"
#include "engine/storage/sharing/private_pages.h"

namespace kestrune::engine {

// From here on the change stands. Writing the pages, and then `changes` as it is, completes it.
void ParkPages(PagedFile& file, const PrivatePages& pages, const ChangeBlock& changes);

// Completes a change that was left parked, if there is one. The file must be held and refreshed.
void PlaceParkedPages(CachedFile& file);

}  // namespace kestrune::engine
