/*
 * Converts between RecordIds and engine paths, looking first among the remembered pairs. On a
 * miss, formats after version 777 ask the engine, while older ones compute the answer by packing
 * or unpacking the path. A pair is remembered only once its conversion has succeeded. The pairs
 * fill a small ring, in which the first count_ slots are valid and next_ is the slot to write.
 */
#include "client/core/record_id_cache.h"

#include <algorithm>
#include <bit>

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

using namespace protocol;
namespace {

constexpr uint32_t LAST_VERSION_WITHOUT_NUMBERS = 777;

using IdBytes = std::array<uint8_t, sizeof(RecordId)>;

// Every digit but the last carries the mark, and is one less than its plain value.
constexpr uint8_t MORE_DIGITS = 0x80;
constexpr uint8_t DIGIT_MASK = 0x7F;
constexpr int DIGIT_BITS = 7;

// Recursion puts the high digits first. For 300 the upper part is 2, stored as 1 with the mark, so
// the bytes are 0x81 0x2C.
void AppendNumber(Bytes& packed, uint64_t number, uint8_t mark = 0) {
  if (number > DIGIT_MASK) AppendNumber(packed, (number >> DIGIT_BITS) - 1, MORE_DIGITS);
  packed.push_back(static_cast<uint8_t>((number & DIGIT_MASK) | mark));
}

}  // namespace

RecordId PackOlderRecordId(const RecordPath& path) {
  Bytes packed;
  // Adding one keeps component 0 apart from the closing zero; 64 bits keep the largest component
  // from wrapping.
  for (size_t i = 0; i < path.count; ++i) AppendNumber(packed, uint64_t{path.components[i]} + 1);
  IdBytes bytes = {};
  // At most 15 bytes may be used, since the last must stay zero to end the path.
  if (packed.size() >= bytes.size()) Fail(CLIENT_ERR_OLD_RECORD_IDS);
  std::ranges::copy(packed, bytes.begin());
  return std::bit_cast<RecordId>(bytes);
}

RecordPath UnpackOlderRecordId(const RecordId& id) {
  RecordPath path;
  uint64_t number = 0;
  for (const uint8_t byte : std::bit_cast<IdBytes>(id)) {
    number |= byte & DIGIT_MASK;
    if (byte & MORE_DIGITS) {
      // Undoes the "one less": 0x81 gives (1 + 1) << 7 = 256, and 0x2C then makes it 300, which is
      // component 299.
      number = (number + 1) << DIGIT_BITS;
      continue;
    }
    if (number == 0) break;
    path.components[path.count++] = static_cast<uint32_t>(number - 1);
    number = 0;
  }
  return path;
}

RecordId RecordIdCache::EnginePathToRecordId(const RecordPath& path) {
  for (const Pair& pair : Pairs()) {
    if (pair.path == path) return pair.id;
  }
  RecordId id = {};
  if (infobase_.version > LAST_VERSION_WITHOUT_NUMBERS) {
    id.parts[0] =
        Request(FE_GET_RECORD_ID, infobase_.Engine(), GetRecordIdBlock{.path = &path}).record_id;
  } else {
    id = PackOlderRecordId(path);
  }
  Remember(id, path);
  return id;
}

RecordPath RecordIdCache::RecordIdToEnginePath(const RecordId& id) {
  for (const Pair& pair : Pairs()) {
    if (std::ranges::equal(pair.id.parts, id.parts)) return pair.path;
  }
  RecordPath path;
  RecordId proper_id = id;  // What the path must convert back to, whatever else the caller set.
  if (infobase_.version > LAST_VERSION_WITHOUT_NUMBERS) {
    Request(FE_FIND_RECORD_BY_ID, infobase_.Engine(),
            FindRecordByIdBlock{.path = &path, .record_id = id.parts[0]});
    // The engine used only the first part, so the others are remembered as zeros.
    proper_id = {{id.parts[0], 0, 0, 0}};
  } else {
    path = UnpackOlderRecordId(id);
    // Packing again drops whatever followed the closing zero.
    proper_id = PackOlderRecordId(path);
  }
  Remember(proper_id, path);
  return path;
}

void RecordIdCache::Forget(const RecordPath& path) {
  const auto pairs = Pairs();
  const auto kept_end = std::remove_if(pairs.begin(), pairs.end(),
                                       [&](const Pair& pair) { return pair.path == path; });
  // Must return here: in a full cache, next_ would otherwise become 25, past the last slot.
  if (kept_end == pairs.end()) return;
  count_ = kept_end - pairs.begin();
  next_ = count_;
}

void RecordIdCache::Remember(const RecordId& id, const RecordPath& path) {
  pairs_[next_] = {id, path};
  count_ = std::max(count_, next_ + 1);
  // After slot 24 comes slot 0.
  next_ = (next_ + 1) % CAPACITY;
}

}  // namespace kestrune::client
