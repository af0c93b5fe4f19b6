// An array of records of one size, kept in a page chain. No record crosses the end of a page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/pages/page_chain.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

class FixedRecordTable {
 public:
  // How many records the pages of a table for `count` records hold: always more than `count`.
  static constexpr size_t Capacity(size_t record_size, size_t count) {
    const size_t per_page = PageChain::DATA_SIZE / record_size;
    return (count / per_page + 1) * per_page;
  }

  // A new table of zeros, pinned for writing, with room for `records` records.
  FixedRecordTable(PageStore& store, size_t record_size, size_t records)
      : record_size_(record_size) {
    chain_.Load(&store, 0, PageAccess::WRITE, PagesFor(records));
  }

  // The stored table at `first_page`, pinned for reading. Raises message 48 when it is too short.
  FixedRecordTable(PageStore& store, size_t record_size, size_t records, uint32_t first_page)
      : record_size_(record_size) {
    chain_.Load(&store, first_page, PageAccess::READ);
    if (chain_.Count() < PagesFor(records)) RaiseDamaged();
  }

  uint32_t FirstPage() const { return chain_.FirstPage(); }

  ByteSpan Record(size_t index) const {
    return Slice(chain_.Data(index / PerPage()), index % PerPage() * record_size_, record_size_);
  }

 private:
  size_t PerPage() const { return PageChain::DATA_SIZE / record_size_; }
  size_t PagesFor(size_t records) const { return (records + PerPage() - 1) / PerPage(); }

  size_t record_size_;
  PageChain chain_;
};

}  // namespace kestrune::engine
