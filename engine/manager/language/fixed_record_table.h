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

  FixedRecordTable(size_t record_size, size_t records)
      : record_size_(record_size),
        per_page_(PageChain::DATA_SIZE / record_size),
        pages_((records + per_page_ - 1) / per_page_) {}

  // Pins the pages. For writing they are new and hold zeros, and `first_page` is 0. For reading,
  // raises message 48 when the stored table is too short.
  void SetUpFixedRecordTable(PageStore& store, PageAccess access, uint32_t first_page = 0) {
    chain_.Load(&store, first_page, access, access == PageAccess::WRITE ? pages_ : 0);
    if (chain_.Count() < pages_) RaiseDamaged();
  }

  uint32_t FirstPage() const { return chain_.FirstPage(); }

  ByteSpan FixedRecordAddress(size_t index) const {
    return Slice(chain_.Data(index / per_page_), index % per_page_ * record_size_, record_size_);
  }

 private:
  const size_t record_size_;
  const size_t per_page_;
  const size_t pages_;
  PageChain chain_;
};

}  // namespace kestrune::engine
