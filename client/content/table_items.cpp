/*
 * Encodes table and cell formats as a mask followed by just the fields whose bits are set, and
 * packs a single table value into six bytes. The layouts read the mask first and then test it for
 * each field, so one template both writes and reads, and the order of the tests is the order of
 * the bytes.
 */
#include "client/content/table_items.h"

#include <algorithm>
#include <iterator>

#include "client/content/layouts.h"

namespace kestrune::client {
namespace {

// Entry i guards `edges[i]`, so the order here must follow the records' arrays, which may hold six
// edges at most.
constexpr uint32_t EDGE_BITS[] = {TABLE_EDGE_1, TABLE_EDGE_2, TABLE_EDGE_3,
                                  TABLE_EDGE_4, TABLE_EDGE_5, TABLE_EDGE_6};

void MaskedBorderLayout(auto& io, auto& record) {
  for (size_t i = 0; i < std::size(record.edges); ++i) {
    if (record.mask & EDGE_BITS[i]) EdgeLayout(io, record.edges[i]);
  }
  if (record.mask & TABLE_SHADING) ShadingLayout(io, record.shading);
}

//   | u8 count | count x i16 |
template <typename Io>
void WidthsLayout(Io& io, auto& table) {
  constexpr uint32_t LIMIT = KBX_MAX_TABLE_WIDTHS;
  // When writing, widths above the limit are dropped silently. When reading, U8 replaces this
  // value with the payload's count.
  uint32_t stored = std::min(table.width_count, LIMIT);
  io.U8(stored);
  const uint32_t kept = std::min(stored, LIMIT);
  for (uint32_t i = 0; i < kept; ++i) io.I16(table.widths[i]);
  // Passes over widths that the array cannot hold, so that the next field is read from its right
  // place. A count 3 above the limit skips 6 bytes.
  io.Skip((stored - kept) * sizeof(int16_t));
  if constexpr (Io::READS) table.width_count = kept;
}

void TableLayout(auto& io, auto& table) {
  io.U32(table.mask);
  if (table.mask & TABLE_WIDTHS) WidthsLayout(io, table);
  if (table.mask & TABLE_T1) io.U8(table.t1);
  if (table.mask & TABLE_T2) io.I16(table.t2);
  if (table.mask & TABLE_T3) io.I16(table.t3);
  if (table.mask & TABLE_T4) io.I16(table.t4);
  if (table.mask & TABLE_T5) io.I16(table.t5);
  MaskedBorderLayout(io, table);
}

void CellLayout(auto& io, auto& cell) {
  io.U32(cell.mask);
  if (cell.mask & CELL_K1) io.I16(cell.k1);
  if (cell.mask & CELL_K2) io.U8(cell.k2);
  // The borders stand between K2 and K3, so the two flags cannot be moved up beside the other
  // fields.
  MaskedBorderLayout(io, cell);
  if (cell.mask & CELL_K3) io.Flag(cell.k3);
  if (cell.mask & CELL_K4) io.Flag(cell.k4);
}

}  // namespace

Bytes EncodeTableFormat(const TableFormat& table) {
  PayloadWriter out;
  TableLayout(out, table);
  return out.Written();
}

TableFormat DecodeTableFormat(ByteView payload) {
  auto table = EmptyRecord<TableFormat>();
  PayloadReader in(payload);
  TableLayout(in, table);
  return table;
}

Bytes EncodeCellFormat(const CellFormat& cell) {
  PayloadWriter out;
  CellLayout(out, cell);
  return out.Written();
}

CellFormat DecodeCellFormat(ByteView payload) {
  auto cell = EmptyRecord<CellFormat>();
  PayloadReader in(payload);
  CellLayout(in, cell);
  return cell;
}

//   | bits 24-31 | bits 0-7, not read | bits 16-23 | 0 | bit 0 | bit 1 |
Bytes EncodeTableValue(uint32_t value) {
  PayloadWriter out;
  // U8 keeps the low byte of each. The value 0x12345603 gives 12 03 34 00 and then the flags 01
  // 01.
  for (const uint32_t byte : {value >> 24, value, value >> 16, 0u}) out.U8(byte);
  out.Flag(value & 1);
  out.Flag(value & 2);
  return out.Written();
}

uint32_t DecodeTableValue(ByteView payload) {
  uint32_t top_byte, third_byte, bit_0, bit_1;
  PayloadReader in(payload);
  in.U8(top_byte);
  in.Skip(1);
  in.U8(third_byte);
  in.Skip(1);
  in.Flag(bit_0);
  in.Flag(bit_1);
  // Bits 2 to 15 come back as 0, so 0x12345603 returns as 0x12340003.
  return top_byte << 24 | third_byte << 16 | bit_1 << 1 | bit_0;
}

}  // namespace kestrune::client
