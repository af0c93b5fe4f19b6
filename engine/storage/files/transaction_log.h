// The journal of one connection: what its commit will overwrite, and the claims that it holds.
//
//   0        80   81  82         90        92
//   | banner | 26 | 0 | identity | version | records ...
//
//   0      2       6        8
//   | type | value | length | payload ...        a record
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/storage/files/afile.h"
#include "engine/storage/files/file_identity.h"

namespace kestrune::engine {

inline constexpr uint16_t LOG_PAGE_IMAGE = 1;    // The value is the page's number.
inline constexpr uint16_t LOG_CHANGE_BLOCK = 2;  // Unmasked.
inline constexpr uint16_t LOG_TITLE_BLOCK = 3;   // Unmasked.
inline constexpr uint16_t LOG_FIRST_CLAIM = 16;
inline constexpr uint16_t LOG_LAST_CLAIM = 32;

// A connection's log is the infobase's companion with this extension, in this folder if there is
// one (see SharedVirezuduFile::CompanionPath).
std::string LogExtension(uint8_t number);  // ".000" to ".254"
inline constexpr std::string_view LOG_FOLDER = "log";

struct LogRecord {
  uint16_t type;
  uint32_t value;
  ByteView payload;  // At most a page.
};

using LogRecordHandler = std::function<void(const LogRecord&)>;

class TransactionLog : public EngineObject {
 public:
  static constexpr uint64_t HEADER_SIZE = 92;

  // With OPEN_CREATE makes the log; `path` may then hold '?'. Raises "foreign log" if an existing
  // one has another identity or version word.
  void Open(OpenFlags flags, const std::string& path, uint16_t version, FileIdentity identity);

  // Records are buffered until `Flush`.
  void Append(const LogRecord& record);

  // Returns when the records, and the log's entry in its folder, are on disk.
  void Flush();

  // Hands over each record from `start` on whose type lies in the range. A last record that a crash
  // cut short is left out.
  void Replay(uint64_t start, uint16_t lowest_type, uint16_t highest_type,
              const LogRecordHandler& handler);

  void Truncate(uint64_t position);

  uint64_t End() const { return end_; }
  const std::string& GetName() const { return file_.GetName(); }
  void SetDeleteOnClose(bool delete_on_close) { file_.SetDeleteOnClose(delete_on_close); }

 private:
  AFile file_;
  uint64_t end_ = 0;
  bool folder_flushed_ = false;
};

}  // namespace kestrune::engine
