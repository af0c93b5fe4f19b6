// The peer at searching: one SQLite FTS5 table that holds the text and its index.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "bench/corpus.h"

namespace bench {

class Fts5 {
 public:
  // Replaces the file at `path` by an empty table.
  explicit Fts5(const std::string& path);

  // Adds the records in one transaction.
  void Load(const Corpus& corpus);

  // Gives the peer its best form: one segment, no free pages, a cache that holds the whole file,
  // and a read transaction that spares each query the locking.
  void PrepareForSearch();

  size_t Count(const std::string& query);

 private:
  using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

  void Expect(int result, int expected) const;
  void Execute(const char* sql);
  Statement Prepare(const char* sql);
  void Step(const Statement& statement, const std::string& parameter, int expected);

  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database_{nullptr, sqlite3_close};
  Statement count_{nullptr, sqlite3_finalize};
};

}  // namespace bench
