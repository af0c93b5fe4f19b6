#include "engine/storage/sharing/pmgr1.h"

#include <algorithm>

#include "engine/storage/files/paths.h"
#include "engine/storage/sharing/lock_file.h"

namespace kestrune::engine {
namespace {

constexpr uint32_t FIRST_COUNTER_VALUE = 1;

// A series takes one value ahead for every so many that it has handed out.
constexpr uint32_t SERIES_GROWTH = 16;

}  // namespace

SharedVirezuduFile::SharedVirezuduFile() { own_connections_.Init(LAST_CONNECTION_ID + 1); }

SharedVirezuduFile::~SharedVirezuduFile() {
  ResultOf([&] { FlushCounters(); });
}

void SharedVirezuduFile::Open(const std::string& path, OpenFlags flags,
                              const FileDescription& description) {
  real_path_ = platform::RealPath(path);  // Opening may need the companions already.
  CachedFile::Open(path, flags, description);
  real_path_ = platform::RealPath(GetName());
  if (!WasCreated()) RequireFinishedCommits(Site{167});
}

bool SharedVirezuduFile::SetSharingMode(OpenFlags flags) {
  flags &= OPEN_SHARED_WRITE;
  if (flags == SharingMode()) return true;
  const bool exclusive = flags == OPEN_WRITE;
  if (exclusive && IsWritable() && TestConnections() > 1) return false;
  FlushCounters();
  if (!SetAccess(flags)) return false;

  RequireFinishedCommits(exclusive                    ? Site{843}
                         : flags == OPEN_SHARED_WRITE ? Site{871}
                                                      : Site{902});
  if (flags != OPEN_SHARED_WRITE) Close();
  return true;
}

void SharedVirezuduFile::RequireFinishedCommits(Site site) {
  TestConnections();
  if (CountConnections(true, ConnectionMode::COMMITTING) == 0) return;
  // A reader steps in as well, if its handle lets it: there may be no writer to come.
  if (!File().IsWritable()) Raise(Message::UNFINISHED_COMMIT, site);
  RollBackTheDead();
}

TitleInfo SharedVirezuduFile::ReadTitleInfo() {
  const auto block = ReadTitleBlock();
  return {block.Title(), block.Stamp(), block.SecondText(), block.Value()};
}

void SharedVirezuduFile::WriteTitleInfo(const TitleUpdate& update) {
  {
    const FileRangeLock title_lock(File(), TitleBlock::RANGE);
    auto block = ReadTitleBlock();
    if (update.stamp) block.SetStamp(*update.stamp);
    if (update.second_text) block.SetSecondText(*update.second_text);
    if (update.value != 0) block.SetValue(update.value);
    if (update.title) {
      block.SetTitle(*update.title);
      const FileRangeLock base_lock(File(), BaseBlock::RANGE);
      auto base = ReadHeaderBlock<BaseBlock>();
      base.SetTitle(*update.title);
      WriteHeaderBlock(base);
    }
    WriteTitleBlock(block);
  }
  FlushToDisk();
}

// Answers the counter's value, and stores what `change` makes of it, if anything.
template <typename Change>
uint32_t SharedVirezuduFile::AccessCounter(uint16_t id, Site site, Change change) {
  if (id == 0) Throw(IMPOSSIBLE_ARGUMENT);  // It marks a free entry.
  const FileRangeLock lock(File(), IdentityBlock::RANGE);
  auto block = ReadCounterTable();
  IdValueTable counters = block.Counters();
  if (!counters.HasRoomFor(id)) Raise(Message::COUNTER_TABLE_FULL, site);
  const uint32_t value = counters.Get(id).value_or(FIRST_COUNTER_VALUE);

  const std::optional<uint32_t> new_value = change(value);
  if (new_value && counters.Set(id, *new_value)) {
    block.SetCounters(counters);
    WriteCounterTable(block);
    counters_unflushed_ = true;
  }
  return value;
}

uint32_t SharedVirezuduFile::GetCounter(uint16_t id) {
  EndSeries();
  return AccessCounter(id, Site{324}, [](uint32_t) { return std::nullopt; });
}

uint32_t SharedVirezuduFile::NextCounterValue(uint16_t id) {
  EndSeries();
  return AccessCounter(id, Site{364}, [](uint32_t value) { return value + 1; });
}

void SharedVirezuduFile::SetCounter(uint16_t id, uint32_t value) {
  EndSeries();
  AccessCounter(id, Site{408}, [=](uint32_t) { return value; });
}

uint32_t SharedVirezuduFile::NextValueOfSeries(uint16_t id) {
  if (series_.id != id) EndSeries();
  if (series_.next == series_.end) {
    const uint32_t count = 1 + series_.length / SERIES_GROWTH;
    series_.next = AccessCounter(id, Site{364}, [=](uint32_t value) { return value + count; });
    series_.end = series_.next + count;
    series_.id = id;
  }
  ++series_.length;
  return series_.next++;
}

// Values that do not get back to the disk are merely never used, so this asks for no flush: one
// that failed here would make a finished commit look as if it had failed.
void SharedVirezuduFile::EndSeries() {
  const Series series = std::exchange(series_, {});
  if (series.next == series.end) return;
  const bool unflushed = counters_unflushed_;
  ResultOf([&] {
    AccessCounter(series.id, Site{408},
                  [&](uint32_t value) { return value == series.end ? series.next : value; });
  });
  counters_unflushed_ = unflushed;
}

void SharedVirezuduFile::FlushCounters() {
  EndSeries();
  if (counters_unflushed_) FlushToDisk();
}

void SharedVirezuduFile::FlushToDisk() {
  PagedFile::FlushToDisk();
  counters_unflushed_ = false;
}

// After the whole name of the file: two infobases in one folder never share a companion, however
// alike their names. A '?' or '*' would count as a place of a unique name's counter.
std::string SharedVirezuduFile::CompanionPath(std::string_view extension,
                                              std::string_view subfolder) const {
  PathParts parts = SplitPath(real_path_);
  parts.name = parts.FileName();
  std::ranges::replace_if(
      parts.name, [](char c) { return c == '?' || c == '*'; }, '_');
  const std::string folder = parts.folder + std::string(subfolder) + "/";
  if (!subfolder.empty() && Format() != OLDEST_FILE_FORMAT && platform::FolderExists(folder)) {
    parts.folder = folder;
  }
  parts.extension = extension;
  return parts.Path();
}

}  // namespace kestrune::engine
