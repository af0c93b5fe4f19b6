// Finds the places in a record that satisfied a query. The engine only knows that the record did.
#pragma once

#include "client/content/content_units.h"
#include "client/content/hit_terms.h"
#include "client/core/catalog.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

// The words, phrases, values and whole ranges of `content` that `terms` ask for. Hits that overlap
// or touch are one. Throws CLIENT_ERR_BAD_VMX when the content ends inside an item.
RangeList LocateHits(Catalog& catalog, ByteView content, const HitTermLists& terms);

// The stretches of `width` words on each side of `hits`. An excerpt takes in the hits that it
// reaches, and ends at the latest with the first paragraph or line break after its last hit.
RangeList BuildExcerpts(const Catalog& catalog, ByteView content, const RangeList& hits,
                        uint32_t width);

}  // namespace kestrune::client
