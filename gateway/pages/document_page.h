#pragma once

#include "gateway/pages/page.h"
#include "gateway/pages/query_view.h"

namespace kestrune::gateway {

// Answers a request for the document: with a run of records, with a popup, or with a redirection
// to where its command leads.
void RunDocumentCommand(DocumentView& view, Page& page);

}  // namespace kestrune::gateway
