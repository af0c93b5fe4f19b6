// The layouts that several payloads share. `io` is a PayloadWriter with a const record, or a
// PayloadReader with a record to fill.
#pragma once

#include <kbx.h>

#include <cstdint>

#include "client/content/payload.h"
#include "client/core/errors.h"

namespace kestrune::client {

// The flags of a character format, in the order of their mask bits.
constexpr uint8_t CharFormat::*CHAR_FLAGS[] = {
    &CharFormat::bold,   &CharFormat::italic, &CharFormat::underline, &CharFormat::strikeout,
    &CharFormat::hidden, &CharFormat::flag6,  &CharFormat::flag7,     &CharFormat::flag8};

constexpr size_t TAB_STOP_SIZE = 3;

//   | i16 measure 1 | i16 measure 2 | u32 colour | u16 kind |
void EdgeLayout(auto& io, auto& edge) {
  io.I16(edge.measure1);
  io.I16(edge.measure2);
  io.U32(edge.colour);
  io.U16(edge.kind);
}

//   | u16 kind | u32 colour 1 | u32 colour 2 |
void ShadingLayout(auto& io, auto& shading) {
  io.U16(shading.kind);
  io.U32(shading.colour1);
  io.U32(shading.colour2);
}

// The four edges and the shading of a paragraph or an object.
void BorderLayout(auto& io, auto& record) {
  for (auto& edge : record.edges) EdgeLayout(io, edge);
  ShadingLayout(io, record.shading);
}

// The same in the older forms, which have one edge colour and one kind of shading.
//
//   | 4 x i16 measure 2 | u32 edge colour | 4 x i16 measure 1 | u32 shading colour |
template <typename Io>
void OlderBorderLayout(Io& io, auto& record) {
  constexpr uint32_t SHADED = 1;
  constexpr uint32_t TOP_BYTE = 0xFF000000;
  uint32_t edge_colour = record.edges[1].colour;
  uint32_t shading_colour = record.shading.kind == SHADED ? record.shading.colour1 : 0;

  for (auto& edge : record.edges) io.I16(edge.measure2);
  io.U32(edge_colour);
  for (auto& edge : record.edges) io.I16(edge.measure1);
  io.U32(shading_colour);

  if constexpr (Io::READS) {
    for (auto& edge : record.edges) edge = {edge.measure1, edge.measure2, edge_colour, 0};
    record.shading = {shading_colour & TOP_BYTE ? SHADED : 0, shading_colour, 0};
  }
}

// The stops that the format counts, each | i16 position | u8 kind |.
void StopsLayout(auto& io, auto& format) {
  CheckArgument(format.stop_count <= KBX_MAX_TAB_STOPS);
  for (uint32_t i = 0; i < format.stop_count; ++i) {
    io.I16(format.stops[i].position);
    io.U8(format.stops[i].kind);
  }
}

//   | name | u16 G1 | u16 G2 |      The older forms have no name.
void GroupLayout(auto& io, auto& group, bool older_form) {
  if (!older_form) io.TextUpTo(group.name, 2 * sizeof(uint16_t));
  io.U16(group.g1);
  io.U16(group.g2);
}

}  // namespace kestrune::client
