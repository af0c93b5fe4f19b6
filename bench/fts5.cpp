/*
 * Fills and searches a full-text table through SQLite's C interface, and turns an unexpected
 * result code into an exception with SQLite's own message. Load comes before PrepareForSearch,
 * which makes the statement that Count runs.
 */
#include "bench/fts5.h"

#include <filesystem>
#include <stdexcept>

namespace bench {

Fts5::Fts5(const std::string& path) {
  std::filesystem::remove(path);
  sqlite3* database = nullptr;
  const int result = sqlite3_open(path.c_str(), &database);
  // sqlite3_open can give a handle even when it fails, so the handle is stored before the check:
  // Expect reads its message, and it still gets closed.
  database_.reset(database);
  Expect(result, SQLITE_OK);
  Execute("PRAGMA cache_size = -1000000; CREATE VIRTUAL TABLE records USING fts5(text)");
}

void Fts5::Load(const Corpus& corpus) {
  Execute("BEGIN");
  const Statement insert = Prepare("INSERT INTO records VALUES (?)");
  for (const Record& record : corpus) Step(insert, record.text, SQLITE_DONE);
  Execute("COMMIT");
}

void Fts5::PrepareForSearch() {
  // VACUUM cannot run inside a transaction, so it stands before BEGIN.
  Execute("INSERT INTO records(records) VALUES ('optimize'); VACUUM; BEGIN");
  count_ = Prepare("SELECT count(*) FROM records WHERE records MATCH ?");
}

size_t Fts5::Count(const std::string& query) {
  Step(count_, query, SQLITE_ROW);
  return sqlite3_column_int64(count_.get(), 0);
}

void Fts5::Expect(int result, int expected) const {
  if (result != expected) throw std::runtime_error(sqlite3_errmsg(database_.get()));
}

void Fts5::Execute(const char* sql) {
  Expect(sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
}

Fts5::Statement Fts5::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  Expect(sqlite3_prepare_v2(database_.get(), sql, -1, &statement, nullptr), SQLITE_OK);
  return {statement, sqlite3_finalize};
}

void Fts5::Step(const Statement& statement, const std::string& parameter, int expected) {
  // A statement that has been stepped takes no new binding until it is reset.
  sqlite3_reset(statement.get());
  sqlite3_bind_text(statement.get(), 1, parameter.data(), static_cast<int>(parameter.size()),
                    SQLITE_STATIC);
  Expect(sqlite3_step(statement.get()), expected);
}

}  // namespace bench
