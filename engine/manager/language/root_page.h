// The two pages of an infobase that hold its locale, each named by a root of the store.
#pragma once

#include <cstdint>

#include "engine/storage/pages/page_store.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

struct RootPage {
  uint16_t root;
  PageKind kind;

  // A new page of this kind, entered in the root table and pinned for writing.
  PinnedPage Create(PageStore& store) const {
    PinnedPage page = PinnedPage::New(store);
    DiskPage(page.Data()).SetKind(kind);
    store.SetRoot(root, page.Number());
    return page;
  }

  // Raises message 48 when the store has no such page.
  PinnedPage Pin(PageStore& store) const {
    const uint32_t number = store.GetRoot(root);
    if (number == 0) RaiseDamaged();
    PinnedPage page(store, PageAccess::READ, number);
    if (DiskPage(page.Data()).Kind() != kind) RaiseDamaged();
    return page;
  }
};

inline constexpr RootPage LANGUAGE_PAGE{8, PageKind::LANGUAGE};
inline constexpr RootPage TEXT_MODEL_PAGE{9, PageKind::TEXT_MODEL};

}  // namespace kestrune::engine
