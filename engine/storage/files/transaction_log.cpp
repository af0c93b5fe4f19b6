/*
 * Keeps an append-only file of typed records behind a fixed header. Open sets `end_`, so it comes
 * before all else; Append writes at that offset and advances it, Replay reads up to it, and
 * Truncate moves it. Bytes past `end_` count as no part of the log.
 */
#include "engine/storage/files/transaction_log.h"

#include <array>
#include <cstdio>

#include "engine/storage/pages/page_pool.h"

namespace kestrune::engine {
namespace {

constexpr size_t BUFFER_SIZE = 32768;

constexpr std::string_view BANNER = "Kestrune Log\r\n";
constexpr size_t END_OF_TEXT_OFFSET = 80;
constexpr uint8_t END_OF_TEXT = 26;
constexpr size_t IDENTITY_OFFSET = 82;
constexpr size_t VERSION_OFFSET = 90;

constexpr size_t TYPE_OFFSET = 0;
constexpr size_t VALUE_OFFSET = 2;
constexpr size_t LENGTH_OFFSET = 6;
constexpr size_t RECORD_HEADER_SIZE = 8;

}  // namespace

std::string LogExtension(uint8_t number) {
  // Five bytes hold the dot, three digits and the terminator: 7 gives ".007".
  char extension[sizeof ".000"];
  std::snprintf(extension, sizeof extension, ".%3.3u", unsigned{number});
  return extension;
}

void TransactionLog::Open(OpenFlags flags, const std::string& path, uint16_t version,
                          FileIdentity identity) {
  file_.Open(flags | OPEN_WRITE, path, BUFFER_SIZE);
  std::array<uint8_t, HEADER_SIZE> header{};
  if ((flags & OPEN_CREATE) && file_.Size() == 0) {
    StoreBytes(header, 0, AsBytes(BANNER));
    header[END_OF_TEXT_OFFSET] = END_OF_TEXT;
    identity.Store(header, IDENTITY_OFFSET);
    StoreU16(header, VERSION_OFFSET, version);
    // The mark stays set if writing the header throws, so a half-made log is not kept.
    file_.SetDeleteOnClose(true);
    file_.Write(header);
    file_.Flush();
    file_.SetDeleteOnClose(false);
  } else {
    file_.ReadPresent(0, header);
  }
  end_ = file_.Size();
  if (FileIdentity::Load(header, IDENTITY_OFFSET) != identity ||
      LoadU16(header, VERSION_OFFSET) != version) {
    Raise(Message::FOREIGN_LOG, Site{232});
  }
}

// `end_` moves only after both writes, so the next append overwrites a failed one. A 100-byte
// payload appended at 92 starts at 100 and moves `end_` to 200.
void TransactionLog::Append(const LogRecord& record) {
  if (record.payload.size() > DISK_PAGE_SIZE) Throw(IMPOSSIBLE_ARGUMENT);
  std::array<uint8_t, RECORD_HEADER_SIZE> header;
  StoreU16(header, TYPE_OFFSET, record.type);
  StoreU32(header, VALUE_OFFSET, record.value);
  StoreU16(header, LENGTH_OFFSET, static_cast<uint16_t>(record.payload.size()));
  file_.WriteAt(end_, header);
  file_.Write(record.payload);
  end_ = file_.Position();
}

void TransactionLog::Flush() {
  if (file_.Size() > end_) file_.SetEnd(end_);  // What an append that failed has left.
  file_.FlushToDisk();
  if (!folder_flushed_) file_.FlushFolder();
  // Set last, so a folder flush that throws is tried again.
  folder_flushed_ = true;
}

void TransactionLog::Replay(uint64_t start, uint16_t lowest_type, uint16_t highest_type,
                            const LogRecordHandler& handler) {
  const PoolPageBuffer buffer;
  for (uint64_t position = start; position + RECORD_HEADER_SIZE <= end_;) {
    std::array<uint8_t, RECORD_HEADER_SIZE> header;
    file_.ReadAt(position, header);
    const uint16_t type = LoadU16(header, TYPE_OFFSET);
    const uint16_t length = LoadU16(header, LENGTH_OFFSET);
    const uint64_t payload_position = position + RECORD_HEADER_SIZE;
    // Advanced before the type test, so that `continue` goes on to the next record.
    position = payload_position + length;
    if (length > DISK_PAGE_SIZE) RaiseDamaged();
    if (position > end_) break;
    if (type < lowest_type || type > highest_type) continue;

    // Each record reuses this buffer: a handler must copy what it keeps.
    const ByteSpan payload = buffer.Data().first(length);
    file_.ReadAt(payload_position, payload);
    handler({type, LoadU32(header, VALUE_OFFSET), payload});
  }
}

void TransactionLog::Truncate(uint64_t position) {
  if (position == end_) return;
  // Set first: if the cut fails, the next Flush makes it.
  end_ = position;
  file_.SetEnd(position);
}

}  // namespace kestrune::engine
