// Requests about an open infobase as a whole. FE_REFRESH_VIREZUDU is a bare MethodBlock.
#pragma once

#include "engine/protocol/method_block.h"

namespace kestrune::protocol {

constexpr size_t PATH_SIZE = 260;
constexpr size_t APP_BLOCK_SIZE = 212;

// The version word of the newest file format.
constexpr uint16_t CURRENT_FORMAT_VERSION = 818;

// The file's two identity words, then its title's hash, then its format version over its title's
// checksum. Only older formats fill in the hash and the checksum.
struct [[gnu::packed]] VirezuduId {
  uint32_t words[4] = {};
  bool operator==(const VirezuduId&) const = default;
};

// Buffers for the tables of an infobase's language. Each may be null.
struct [[gnu::packed]] LocaleInfo {
  uint8_t* case_map = nullptr;        // 256 bytes.
  char* long_month_names = nullptr;   // 12 of 20 bytes.
  char* short_month_names = nullptr;  // 12 of 4 bytes.
  char* date_pictures = nullptr;      // These four: 20 of 16 bytes.
  char* time_pictures = nullptr;
  char* integer_pictures = nullptr;
  char* number_pictures = nullptr;
  uint8_t unused[8] = {};
  uint8_t* character_classes = nullptr;  // 256 rows of 6 bytes; the sixth is left alone.
  char* owner_name = nullptr;            // These four: ACCOUNT_NAME_SIZE bytes.
  char* guest_name = nullptr;
  char* shadow_name = nullptr;
  char* first_level_name = nullptr;
};
static_assert(sizeof(LocaleInfo) == 8 + 12 * sizeof(void*));

// The caller sets the pointers, each of which may be null; the engine fills in the rest.
struct [[gnu::packed]] VirezuduInfo {
  char* location = nullptr;  // PATH_SIZE bytes.
  char* title = nullptr;     // NAME_SIZE bytes.
  uint16_t sharing_mode = 0;
  uint32_t identity[2] = {};
  uint32_t version_stamp = 0;
  uint16_t code_page = 0;
  uint32_t unused = 0;
  LocaleInfo* locale = nullptr;
  uint32_t is_shadow = 0;
  char* master_location = nullptr;  // PATH_SIZE bytes; filled for a shadow only.
};
static_assert(sizeof(VirezuduInfo) == 24 + 4 * sizeof(void*));

// FE_BEGIN_TRANSACTION, FE_COMMIT, FE_ROLLBACK and FE_COMMIT_TO_LOWER_LAYER
struct [[gnu::packed]] TransactionBlock {
  MethodBlock header = {};
  uint16_t depth = 0;  // Out: the transaction depth afterwards.
};
static_assert(HasArguments<TransactionBlock>(2, 0));

// FE_GET_VIREZUDU_INFO
struct [[gnu::packed]] VirezuduInfoBlock {
  MethodBlock header = {};
  VirezuduInfo* info = nullptr;
};
static_assert(HasArguments<VirezuduInfoBlock>(0, 1));

// FE_SET_TITLE
struct [[gnu::packed]] SetTitleBlock {
  MethodBlock header = {};
  const char* title = nullptr;
};
static_assert(HasArguments<SetTitleBlock>(0, 1));

// FE_GET_VIREZUDU_PATH, which despite its name tells who is logged in
struct [[gnu::packed]] VirezuduPathBlock {
  MethodBlock header = {};
  char* user_name = nullptr;  // Out: ACCOUNT_NAME_SIZE bytes; may be null.
};
static_assert(HasArguments<VirezuduPathBlock>(0, 1));

// FE_NEXT_COUNTER_VALUE and FE_SET_COUNTER_VALUE, which count the application's counters from 0,
// and FE_ADVANCE_COUNTER, which takes the file's own counter ID
struct [[gnu::packed]] CounterBlock {
  MethodBlock header = {};
  uint16_t counter = 0;
  uint32_t value = 0;
};
static_assert(HasArguments<CounterBlock>(6, 0));

using ReconcileCallback = void (*)(void* user_value, uint16_t percent);

// FE_RECONCILE_SHADOW
struct [[gnu::packed]] ReconcileShadowBlock {
  MethodBlock header = {};
  ReconcileCallback callback = nullptr;
  uint32_t option_a = 0;  // Nonzero: merge texts against their common base.
  uint32_t option_b = 0;
  void* user_value = nullptr;
};
static_assert(HasArguments<ReconcileShadowBlock>(8, 2));

// FE_READ_APP_BLOCK and FE_WRITE_APP_BLOCK
struct [[gnu::packed]] AppDataBlock {
  MethodBlock header = {};
  uint8_t* data = nullptr;  // APP_BLOCK_SIZE bytes.
};
static_assert(HasArguments<AppDataBlock>(0, 1));

// FE_GET_VERSION_STAMP
struct [[gnu::packed]] VersionStampBlock {
  MethodBlock header = {};
  uint32_t* stamp = nullptr;  // Out.
};
static_assert(HasArguments<VersionStampBlock>(0, 1));

// FE_GET_FORMAT_VERSION
struct [[gnu::packed]] FormatVersionBlock {
  MethodBlock header = {};
  uint16_t* version = nullptr;  // Out.
};
static_assert(HasArguments<FormatVersionBlock>(0, 1));

// FE_GET_VIREZUDU_ID
struct [[gnu::packed]] VirezuduIdBlock {
  MethodBlock header = {};
  VirezuduId* id = nullptr;  // Out.
};
static_assert(HasArguments<VirezuduIdBlock>(0, 1));

}  // namespace kestrune::protocol
