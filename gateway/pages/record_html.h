#pragma once

#include "gateway/pages/page.h"
#include "gateway/pages/tokens.h"

namespace kestrune::gateway {

// Writes the record at `position` of the page's view. Every tag that it opens, it closes.
void WriteRecordHtml(Page& page, uint32_t position, const TokenList& tokens);
// Whether WriteRecordHtml would mark a hit in them. Hidden text shows none.
bool MarksHit(const Page& page, const TokenList& tokens);

}  // namespace kestrune::gateway
