#pragma once

#include <optional>

#include "gateway/base/text_string.h"
#include "gateway/pages/page.h"
#include "gateway/pages/query_view.h"

namespace kestrune::gateway {

// A visitor's query, searched once and kept for all the pages that show its results.
class CachedQuery {
 public:
  // Evaluates the request's query. The infobase must stay open for as long as this lives.
  CachedQuery(VirezuduHandle* infobase, const Request& request);

  bool Matches(std::string_view query) const {
    return text_.Compare(query, LetterCase::INCLUDED) == 0;
  }

  // Several requests may do this at once.
  void RunCommand(Page& page);

 private:
  DocumentView Evaluate(VirezuduHandle* infobase, const Request& request) const;
  // Built when it is first wanted.
  TocView& Contents();

  const TextString text_;
  DocumentView document_;
  std::optional<TocView> contents_;  // Guarded by the ClientLock.
  const Counted counted_{Statistic::QUERIES};
};

}  // namespace kestrune::gateway
