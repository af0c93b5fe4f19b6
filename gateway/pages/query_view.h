// The two views of a query. Both are shared by all requests for that query, so each request sets
// what it wants to see and reads it under one hold of the ClientLock, which every function here
// needs but the destructors.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "gateway/base/client_library.h"
#include "gateway/base/request.h"
#include "gateway/base/statistics.h"

namespace kestrune::gateway {

class QueryView {
 public:
  VirezuduHandle* Infobase() const { return infobase_; }
  ViewHandle* Handle() const { return view_.get(); }
  bool IsSearched() const { return searched_; }
  uint32_t RecordCount() const { return record_count_; }

  // The position that "{@n}" or a record's ID stands for; 1 for any other address.
  uint32_t ResolveRecordAddress(std::string_view address) const;

 protected:
  // The two lines name the places of a failure to create and to search.
  QueryView(VirezuduHandle* infobase, const char* query, int create_line, int search_line);

  void Select(ReadOptions options, bool mark_hits, int line);
  void Recount(int line);

 private:
  struct Destroyer {
    void operator()(ViewHandle* view) const;
  };

  VirezuduHandle* infobase_;
  std::unique_ptr<ViewHandle, Destroyer> view_;
  bool searched_;
  uint32_t record_count_ = 0;
};

// All records, or those with hits.
class DocumentView : public QueryView {
 public:
  DocumentView(VirezuduHandle* infobase, const char* query);

  void Show(const DisplayOptions& options);
  // False for a query that only leads to a jump link's destination.
  bool HasHitsToVisit() const { return IsSearched() && !is_jump_; }
  // `mode` is one of the FIND_ modes.
  std::optional<uint32_t> FindHit(int mode, uint32_t position) const;

 private:
  bool is_jump_;
  uint32_t viewed_sets_ = 0;
  Counted counted_{Statistic::DOCUMENTS};
};

// The headings, and on request the hits among them. It remembers which headings are open.
class TocView : public QueryView {
 public:
  TocView(VirezuduHandle* infobase, const char* query);

  void Show(const DisplayOptions& options);
  int32_t Depth() const { return depth_; }
  void SetDepth(int32_t depth);
  // These two leave the view as it is when the record is no such heading.
  void Expand(uint32_t position, bool all_descendants);
  void Collapse(uint32_t position);

 private:
  void SelectHeadingText(uint32_t excerpt_width, int line);

  int32_t depth_ = 1;
  uint32_t viewed_sets_ = VIEW_HEADINGS;
  bool headings_with_hits_ = false;
  uint32_t excerpt_width_ = 0;
  Counted counted_{Statistic::TOCS};
};

}  // namespace kestrune::gateway
