// Edit claims: small records in the lock file by which a connection says what it is changing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/index/index_record.h"
#include "engine/storage/index/tumbler.h"

namespace kestrune::engine {

// Every layout is the key, then the owner.
class Claim : public IndexRecord {
 public:
  using IndexRecord::IndexRecord;

  // The type of the log records that hold claims of this class.
  virtual uint16_t LogType() const = 0;

  // The id of the claiming connection. The claim table sets it.
  uint16_t owner = 0;
};

class NameClaim : public Claim {
 public:
  explicit NameClaim(std::string_view name = {})
      : Claim(LAYOUT<Field<'P', &NameClaim::name>, Field<'s', &Claim::owner>>), name(name) {}

  std::string name;
};

class TumblerClaim : public Claim {
 public:
  explicit TumblerClaim(const Tumbler& tumbler = {})
      : Claim(LAYOUT<Field<'T', &TumblerClaim::tumbler>, Field<'s', &Claim::owner>>),
        tumbler(tumbler) {}

  Tumbler tumbler;
};

class IdNameClaim : public Claim {
 public:
  explicit IdNameClaim(uint32_t number = 0, std::string_view name = {})
      : Claim(LAYOUT<Field<'L', &IdNameClaim::number>, Field<'P', &IdNameClaim::name>,
                     Field<'s', &Claim::owner>>),
        number(number),
        name(name) {}

  uint32_t number;
  std::string name;
};

class IdValueClaim : public Claim {
 public:
  explicit IdValueClaim(uint32_t number = 0, uint16_t value = 0)
      : Claim(LAYOUT<Field<'L', &IdValueClaim::number>, Field<'S', &IdValueClaim::value>,
                     Field<'s', &Claim::owner>>),
        number(number),
        value(value) {}

  uint32_t number;
  uint16_t value;
};

// A kind of claim: a layout, its tree in the lock file and its type in the log.
template <typename Layout, uint16_t TYPE_ID, uint16_t LOG_RECORD_TYPE>
class ClaimOf final : public Layout {
 public:
  static constexpr uint16_t LOG_TYPE = LOG_RECORD_TYPE;

  using Layout::Layout;

  uint16_t TypeId() const override { return TYPE_ID; }
  uint16_t LogType() const override { return LOG_TYPE; }
};

using ItemNameClaim = ClaimOf<IdNameClaim, 18, 16>;  // The item's kind and lower-cased name.
using LevelNameClaim = ClaimOf<NameClaim, 15, 18>;
using RecordClaim = ClaimOf<TumblerClaim, 13, 19>;
using ResourceNameClaim = ClaimOf<IdNameClaim, 16, 20>;  // The resource's class and name.
using SecurityNameClaim = ClaimOf<NameClaim, 20, 21>;
using LevelPositionClaim = ClaimOf<TumblerClaim, 25, 22>;
using LevelIdClaim = ClaimOf<IdValueClaim, 27, 23>;  // The level, and the connection that uses it.

// An empty claim of the class with this log type; null if there is none.
std::unique_ptr<Claim> NewClaimOfLogType(uint16_t log_type);

}  // namespace kestrune::engine
