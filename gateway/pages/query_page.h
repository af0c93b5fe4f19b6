#pragma once

#include "gateway/pages/page.h"
#include "gateway/pages/query_view.h"

namespace kestrune::gateway {

// The search form, with the number of hits, the results map and the display options.
void ShowQueryPage(const DocumentView& view, Page& page);

// The answer to that form: it sends the browser back to it, with the new query and options.
void RedirectToQueryPage(Page& page);

}  // namespace kestrune::gateway
