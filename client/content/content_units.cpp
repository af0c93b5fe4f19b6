/*
 * Reads one tagged item for UnitReader, joins a named range into a single unit, and reports reads
 * past the content as CLIENT_ERR_BAD_VMX.
 */
#include "client/content/content_units.h"

#include <algorithm>

#include "client/core/errors.h"

namespace kestrune::client {

using namespace protocol;

Unit UnitReader::NextItem() try {
  Unit unit{cursor_.Next()};
  if (unit.lead != TAG_ITEM_RANGE) return unit;
  unit.item = ReadShortId(unit.payload);
  if (unit.sub == RANGE_BEGIN && built_in_.IsName(unit.item)) {
    const ByteView rest = cursor_.Rest();
    unit.name = {rest.begin(), std::ranges::find(rest, TAG_ITEM_RANGE)};
    cursor_ = ContentCursor(rest.subspan(unit.name.size()));
    // With no further range item, the search took everything up to the end as the name.
    if (cursor_.AtEnd()) Fail(CLIENT_ERR_BAD_VMX);
    cursor_.Next();
  }
  return unit;
} catch (const OutOfBounds&) {
  Fail(CLIENT_ERR_BAD_VMX);
}

}  // namespace kestrune::client
