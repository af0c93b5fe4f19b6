#include "gateway/base/gateway_init.h"

#include <utility>

#include "engine/storage/support/threaded_init.h"
#include "gateway/base/gateway_heap.h"

namespace kestrune::gateway {
namespace {

constinit size_t block_size = 0;
constinit thread_local uint8_t* block = nullptr;

struct ThreadBlocks {
  static bool CreateThreadBlock() {
    block = static_cast<uint8_t*>(HeapManager::Default().Allocate(
        block_size, engine::HEAP_ZERO_FILL | engine::HEAP_MAY_FAIL));
    return block != nullptr;
  }
  static void FreeThreadBlock() { HeapManager::Free(std::exchange(block, nullptr)); }
};

using Chains = engine::ThreadedInit<ThreadBlocks>;

}  // namespace

engine::InitChain& ProcessChain() { return Chains::process_chain; }

bool InitGatewayProcess() { return Chains::InitProcess() != engine::INIT_FAILED; }
void TermGatewayProcess() { Chains::TermProcess(); }

bool InitGatewayThread() { return Chains::InitThread() != engine::INIT_FAILED; }
void TermGatewayThread() { Chains::TermThread(); }

size_t ReserveThreadSlots(size_t size) { return std::exchange(block_size, block_size + size); }

ByteSpan ThreadBlock() { return {block, block ? block_size : 0}; }

}  // namespace kestrune::gateway
