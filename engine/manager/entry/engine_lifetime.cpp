#include "engine/manager/entry/engine_lifetime.h"

#include <algorithm>
#include <utility>

#include "engine/storage/pages/page_pool.h"
#include "engine/storage/support/engine_init.h"
#include "engine/storage/support/errmsg.h"
#include "engine/storage/support/trace.h"
#include "platform/system/memory.h"

namespace kestrune::engine {
namespace {

constexpr uint64_t ADDRESS_SPACE_PER_INFOBASE = 0xC000;

int32_t start_count = 0;
PagePool* page_pool = nullptr;
uint16_t open_infobase_limit = 0;

// A process that ends without stopping the engine still leaves its files in order.
struct DetachAtExit {
  ~DetachAtExit() {
    if (start_count > 0) ResultOf(DetachProcess);
  }
};

}  // namespace

void feStartEngine() {
  if (start_count > 0) {
    ++start_count;
    return;
  }
  page_pool = new PagePool;
  start_count = 1;
  open_infobase_limit = static_cast<uint16_t>(std::min<uint64_t>(
      platform::AvailableAddressSpace() / ADDRESS_SPACE_PER_INFOBASE, UINT16_MAX));
  RunEngineInit();
  AttachProcess();
  static const DetachAtExit detach_at_exit;
}

void feStopEngine() {
  if (start_count == 0 || --start_count > 0) return;
  DetachProcess();  // First: the open files hold pages of the pool.
  open_infobase_limit = 0;
  CloseTraceLog();
  delete std::exchange(page_pool, nullptr);
}

uint16_t OpenInfobaseLimit() { return open_infobase_limit; }

}  // namespace kestrune::engine
