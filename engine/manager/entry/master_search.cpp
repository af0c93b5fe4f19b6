#include "engine/manager/entry/master_search.h"

#include <algorithm>

#include "engine/manager/entry/lookup.h"
#include "engine/manager/entry/virezudu_id.h"
#include "engine/manager/shadow/master_link.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint16_t FILE_FORMATS[] = {NEWEST_FILE_FORMAT, 15, OLDEST_FILE_FORMAT};

class MasterSearch {
 public:
  MasterSearch(const TitleInfo& description, OpenVirezuduBlock& request)
      : description_(description), request_(request) {}

  // Answers whether the master has been found, taken to be of this format.
  bool TryFormat(uint16_t format);

  SharedVirezudu::Pointer Result() const;

 private:
  bool TryId(const VirezuduId& id);
  void CheckMaster(const std::string& location);

  const TitleInfo& description_;
  OpenVirezuduBlock& request_;
  SharedVirezudu::Pointer master_;
  bool found_older_ = false;
};

bool MasterSearch::TryFormat(uint16_t format) {
  const uint16_t version = FormatVersion(format);
  const VirezuduId exact = MakeVirezuduId(description_.stamp, version, description_.second_text);
  if (TryId(exact)) return true;

  // An ID that holds the title has changed with it.
  return IdHoldsTitle(description_.stamp, version) &&
         std::ranges::any_of(ListLookupIds(PatternOfAnyTitle(exact)),
                             [this](const VirezuduId& id) { return TryId(id); });
}

bool MasterSearch::TryId(const VirezuduId& id) {
  // An ID that is not listed, or a file that does not open, is just no candidate.
  ResultOf([&] { CheckMaster(LocationOfId(id)); });
  return master_ != nullptr;
}

void MasterSearch::CheckMaster(const std::string& location) {
  const std::string path = location.substr(location.find(':') + 1);  // All of it without a colon.
  const SharedVirezudu::Pointer candidate = SharedVirezudu::OpenAsMaster(request_, path.c_str());
  const uint32_t stamp = candidate->File().Stamp();
  if (stamp > description_.value) request_.header.status = FE_STATUS_RECONCILE_NEEDED;

  const bool same_file = candidate->File().Identity() == description_.stamp;
  found_older_ = same_file && stamp < description_.value;
  if (same_file && !found_older_) master_ = candidate;
}

SharedVirezudu::Pointer MasterSearch::Result() const {
  if (master_) return master_;
  if (found_older_) Raise(Message::MASTER_TOO_OLD, Site{363});
  Raise(Message::MASTER_NOT_FOUND, Site{366});
}

}  // namespace

SharedVirezudu::Pointer FindMaster(SharedVirezuduFile& shadow, OpenVirezuduBlock& request) {
  TitleInfo description = shadow.ReadTitleInfo();
  description.value = SavedMasterStamp(shadow);
  MasterSearch search(description, request);
  bool found = search.TryFormat(shadow.Format());

  // A shadow is always made in the newest format, while its master's ID carries the master's own.
  for (const uint16_t format : FILE_FORMATS) {
    found = found || (format != shadow.Format() && search.TryFormat(format));
  }

  const SharedVirezudu::Pointer master = search.Result();
  const std::string title = master->File().ReadTitleInfo().title;
  if (title != description.second_text && shadow.IsWritable()) {
    shadow.WriteTitleInfo({.second_text = title});
  }
  return master;
}

}  // namespace kestrune::engine
