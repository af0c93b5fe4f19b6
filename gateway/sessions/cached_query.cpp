/*
 * Evaluates a query once, in the constructor, and then hands each request to the page code that
 * draws from the kept result.
 */
#include "gateway/sessions/cached_query.h"

#include "gateway/pages/document_page.h"
#include "gateway/pages/query_page.h"
#include "gateway/pages/results_map.h"
#include "gateway/pages/toc_page.h"

namespace kestrune::gateway {

CachedQuery::CachedQuery(VirezuduHandle* infobase, const Request& request)
    : text_(request.query), document_(Evaluate(infobase, request)) {}

DocumentView CachedQuery::Evaluate(VirezuduHandle* infobase, const Request& request) const {
  request.Log(LogType::QUERY, "Execute", text_);
  const ClientLock lock;
  return DocumentView(infobase, text_.CString());
}

// The lock covers the test as well as the building, so two requests at once cannot both build it.
// It is not replaced later, so the reference holds for as long as the query does.
TocView& CachedQuery::Contents() {
  const ClientLock lock;
  if (!contents_) contents_.emplace(document_.Infobase(), text_.CString());
  return *contents_;
}

// The command is looked at before the mode: "map" draws the map in either mode.
void CachedQuery::RunCommand(Page& page) {
  const Request& request = page.request;
  if (request.command == "querydlg") return ShowQueryPage(document_, page);
  if (request.command == "map") return DrawResultsMap(document_, page);
  if (request.command == "evaluate") return RedirectToQueryPage(page);
  if (request.mode == RequestMode::DOCUMENT) return RunDocumentCommand(document_, page);
  if (request.mode == RequestMode::CONTENTS) return RunTocCommand(Contents(), page);
}

}  // namespace kestrune::gateway
