// A query as the engine takes it: a linked list of nodes in postfix order, owned by the caller.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kestrune::protocol {

enum QueryNodeType : uint16_t {
  QN_END = 0,

  // Operators on two results. The scoped ones work within the units of the level `value`.
  QN_AND = 32,
  QN_OR = 33,
  QN_XOR = 34,
  QN_SCOPED_AND = 37,
  QN_SCOPED_OR = 38,
  QN_SCOPED_XOR = 39,

  // Operators on one result. For proximity and phrase, the low half of `value` is the distance
  // less one, and its high half the number of preceding nodes that form the group.
  QN_NOT = 64,
  QN_SCOPE = 65,
  QN_PROXIMITY = 96,
  QN_PHRASE = 97,

  // Operands. `value` is an item ID, or a level ID for QN_LEVEL and QN_TEXT.
  QN_WORD = 128,  // The text is a list of terms, each ended by a NUL.
  QN_EQUAL = 129,
  QN_LESS = 130,
  QN_LESS_EQUAL = 131,
  QN_NOT_EQUAL = 132,
  QN_GREATER = 133,
  QN_GREATER_EQUAL = 134,
  QN_LEVEL = 135,
  QN_FIELD_PATTERN = 136,
  QN_FIELD = 137,
  QN_ALL = 139,
  QN_TEXT = 256,  // The units whose heading is the text.
};

// The bits of a node's type word that hold its QueryNodeType. The others are the caller's.
constexpr uint16_t QUERY_NODE_TYPE_MASK = 0x1FF;

constexpr int PHRASE_COUNT_SHIFT = 16;

constexpr int32_t NOT_EVALUATED = -1;

// How every node begins. A caller may keep fields of its own behind it.
struct [[gnu::packed]] QueryNode {
  QueryNode* next = nullptr;
  uint16_t type = QN_END;
  uint32_t value = 0;
  const char* text = nullptr;  // Need not be NUL-terminated.
  uint16_t length = 0;
  int32_t hit_count = NOT_EVALUATED;  // Out.
};
static_assert(sizeof(QueryNode) == 12 + 2 * sizeof(void*));

// What the replacement slot of a progress callback holds while no new query is handed in.
inline QueryNode* const NO_REPLACEMENT = reinterpret_cast<QueryNode*>(~uintptr_t{0});

// Sees the hit counts so far. A nonzero answer stops the search; storing another list in
// `replacement` and answering 0 changes the query. It may send requests of its own, but none that
// changes the infobase that is being searched.
using QueryTickCallback = int16_t (*)(QueryNode* nodes, QueryNode** replacement, void* user_value);

}  // namespace kestrune::protocol
