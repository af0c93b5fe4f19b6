#pragma once

#include "gateway/pages/page.h"
#include "gateway/pages/query_view.h"

namespace kestrune::gateway {

// Carries out the request's command on the table of contents, and answers with a page of it.
void RunTocCommand(TocView& view, Page& page);

}  // namespace kestrune::gateway
