/*
 * Checks the byte order and bounds of the byte helpers.
 */
#include "platform/system/bytes.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(Bytes, AreLittleEndianAndNeverLeaveTheirSpan) {
  Bytes bytes(5);
  StoreU32(bytes, 1, 0x89ABCDEF);
  EXPECT_EQ(bytes, (Bytes{0x00, 0xEF, 0xCD, 0xAB, 0x89}));
  EXPECT_EQ(LoadU16(bytes, 3), 0x89AB);

  EXPECT_THROW(LoadU16(bytes, 4), OutOfBounds);
  // 2 + SIZE_MAX wraps round to 1, which must not pass for an end in range.
  EXPECT_THROW(Slice(ByteView(bytes), 2, SIZE_MAX), OutOfBounds);
}

}  // namespace
}  // namespace kestrune
