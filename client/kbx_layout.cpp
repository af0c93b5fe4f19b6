// Programs are compiled against the sizes of the API records, so those must never change.
#include <kbx.h>

namespace {

// The size of a record that takes `size` bytes where pointers are 4 bytes wide, and whose
// `pointers` pointers, where they are wider, bring `padding` bytes with them.
constexpr size_t Widened(size_t size, size_t pointers, size_t padding) {
  return sizeof(void*) == 4 ? size : size + pointers * (sizeof(void*) - 4) + padding;
}

}  // namespace

static_assert(sizeof(RecordId) == 16 && sizeof(ItemId) == 16);
static_assert(sizeof(ParaStyleHeader) == 24);
static_assert(sizeof(CharFormat) == 68);
static_assert(sizeof(ParaFormat) == 452);
static_assert(sizeof(GroupOpenData) == 140);
static_assert(sizeof(JumpLinkData) == 280);
static_assert(sizeof(ObjectLinkData) == 428);
static_assert(sizeof(EmbeddedObjectData) == 104);
static_assert(sizeof(TableFormat) == 268);
static_assert(sizeof(CellFormat) == 100);
static_assert(sizeof(QueryLinkData) == Widened(160, 1, 4));
static_assert(sizeof(ReadOptions) == Widened(28, 2, 4));
static_assert(offsetof(ReadOptions, excerpt_width) == 16 + 2 * sizeof(void*));
