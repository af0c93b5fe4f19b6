// The payloads of the table items, which only the current form has.
#pragma once

#include <kbx.h>

#include <cstdint>

#include "platform/system/bytes.h"

namespace kestrune::client {

// Of a table's widths, the first KBX_MAX_TABLE_WIDTHS are kept either way.
Bytes EncodeTableFormat(const TableFormat& table);
TableFormat DecodeTableFormat(ByteView payload);

Bytes EncodeCellFormat(const CellFormat& cell);
CellFormat DecodeCellFormat(ByteView payload);

Bytes EncodeTableValue(uint32_t value);
uint32_t DecodeTableValue(ByteView payload);

}  // namespace kestrune::client
