// Requests about the named items of an infobase (fields, highlighters, groups) and their terms.
#pragma once

#include "engine/protocol/method_block.h"

namespace kestrune::protocol {

// Item kinds. The client library's numbers are these less ITEM_KIND_OFFSET.
constexpr uint16_t ITEM_GROUP = 1;
constexpr uint16_t ITEM_WHOLE_TEXT = 3;
constexpr uint16_t ITEM_FIELD = 4;
constexpr uint16_t ITEM_HIGHLIGHTER = 5;
constexpr uint16_t ITEM_KIND_OFFSET = 2;

// Value types.
constexpr uint16_t VALUE_TEXT = 1;
constexpr uint16_t VALUE_INTEGER = 2;
constexpr uint16_t VALUE_NUMBER = 3;
constexpr uint16_t VALUE_DATE = 4;
constexpr uint16_t VALUE_TIME = 5;

// `kind` is the item's kind less ITEM_KIND_OFFSET.
using FieldCallback = int16_t (*)(const char* name, uint16_t kind, uint32_t item_id, uint16_t index,
                                  void* user_value);
using TermCallback = int16_t (*)(const char* term, uint16_t index, void* user_value);

// FE_REMOVE_FIELD, FE_CLAIM_FIELD_NAME and FE_DESTROY_GROUP
struct [[gnu::packed]] ItemIdBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
};
static_assert(HasArguments<ItemIdBlock>(4, 0));

// FE_GET_FIELD_ID
struct [[gnu::packed]] GetFieldIdBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t kind = 0;
  uint32_t item_id = 0;  // Out.
};
static_assert(HasArguments<GetFieldIdBlock>(6, 1));

// FE_READ_FIELD
struct [[gnu::packed]] ReadFieldBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  uint16_t value_type = 0;     // Out.
  uint16_t index_options = 0;  // Out.
  char* picture = nullptr;     // Out; may be null.
};
static_assert(HasArguments<ReadFieldBlock>(8, 1));

// FE_ENUM_FIELDS
struct [[gnu::packed]] EnumFieldsBlock {
  MethodBlock header = {};
  const char* start = nullptr;
  const char* pattern = nullptr;
  uint16_t value_type = 0;  // 0: any.
  uint16_t kind = 0;
  int16_t steps = 0;
  uint32_t forward = 1;
  FieldCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumFieldsBlock>(10, 4));

// FE_GET_FIELD_NAME
struct [[gnu::packed]] GetFieldNameBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  char* name = nullptr;  // Out; may be null.
  uint16_t kind = 0;     // Out.
};
static_assert(HasArguments<GetFieldNameBlock>(6, 1));

// FE_ADD_FIELD
struct [[gnu::packed]] AddFieldBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t kind = 0;
  uint16_t value_type = 0;
  uint16_t index_options = 0;
  const char* picture = nullptr;
  uint32_t item_id = 0;  // Out.
};
static_assert(HasArguments<AddFieldBlock>(10, 2));

// FE_WRITE_FIELD
struct [[gnu::packed]] WriteFieldBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  const char* picture = nullptr;
};
static_assert(HasArguments<WriteFieldBlock>(4, 1));

// FE_RENAME_FIELD
struct [[gnu::packed]] RenameFieldBlock {
  MethodBlock header = {};
  const char* old_name = nullptr;
  uint16_t old_kind = 0;
  const char* new_name = nullptr;
  uint16_t new_kind = 0;
};
static_assert(HasArguments<RenameFieldBlock>(4, 2));

// FE_ENUM_FIELD_TERMS and FE_ENUM_WORD_TERMS
struct [[gnu::packed]] EnumTermsBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  uint16_t unused = 0;
  const char* start = nullptr;
  const char* pattern = nullptr;
  int16_t steps = 0;
  uint32_t forward = 1;
  TermCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumTermsBlock>(12, 4));

struct [[gnu::packed]] FieldValue {
  uint16_t value_type = 0;
  union [[gnu::packed]] {
    double number = 0;  // Of a number field.
    int32_t integer;    // Of an integer, date or time field.
  };
};
static_assert(sizeof(FieldValue) == 10);

// FE_PARSE_FIELD_VALUE
struct [[gnu::packed]] ParseFieldValueBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  const char* text = nullptr;
  FieldValue* value = nullptr;  // Out.
};
static_assert(HasArguments<ParseFieldValueBlock>(4, 2));

// FE_FIND_FIELD_VALUE
struct [[gnu::packed]] FindFieldValueBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  uint16_t unused = 0;
  const char* text = nullptr;
};
static_assert(HasArguments<FindFieldValueBlock>(6, 1));

}  // namespace kestrune::protocol
