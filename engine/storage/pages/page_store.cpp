/*
 * Aborts a level still held by its guard, letting no failure escape the destructor, where it would
 * end the program.
 */
#include "engine/storage/pages/page_store.h"

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

LevelGuard::~LevelGuard() {
  if (store_) ResultOf([this] { store_->AbortLevel(); });
}

}  // namespace kestrune::engine
