#include "engine/manager/entry/master_search.h"

#include "engine/manager/entry/lookup.h"
#include "engine/manager/entry/virezudu_id.h"
#include "engine/manager/shadow/master_link.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint16_t FILE_FORMATS[] = {16, 15, 10};

class MasterSearch {
 public:
  MasterSearch(const TitleInfo& description, OpenVirezuduBlock& request)
      : description_(description), request_(request) {}

  // These answer whether the master has been found.
  bool TryFormat(uint16_t format);
  bool TryOtherTitles(uint16_t format);

  SharedVirezudu::Pointer Result() const;

 private:
  VirezuduId IdInFormat(uint16_t format) const {
    return MakeVirezuduId(description_.stamp, FormatVersion(format), description_.second_text);
  }
  bool TryId(const VirezuduId& id);
  void CheckMaster(const std::string& location);

  const TitleInfo& description_;
  OpenVirezuduBlock& request_;
  SharedVirezudu::Pointer master_;
  bool found_older_ = false;
};

bool MasterSearch::TryFormat(uint16_t format) { return TryId(IdInFormat(format)); }

bool MasterSearch::TryOtherTitles(uint16_t format) {
  if (!IdHoldsTitle(description_.stamp, FormatVersion(format))) return false;
  for (const VirezuduId& id : ListLookupIds(PatternOfAnyTitle(IdInFormat(format)))) {
    if (TryId(id)) return true;
  }
  return false;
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
  bool found = search.TryFormat(shadow.Format()) || search.TryOtherTitles(shadow.Format());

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
