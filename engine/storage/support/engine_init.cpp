/*
 * Runs the start-up chains and keeps one data block per process id. Static initialisers first
 * register nodes and add up slot sizes. Attaching then makes a block of that total if the process
 * has none, and runs the per-process inits.
 */
#include "engine/storage/support/engine_init.h"

#include <forward_list>

#include "engine/storage/support/errmsg.h"
#include "engine/storage/support/scratch_stack.h"
#include "platform/system/process.h"

namespace kestrune::engine {

constinit InitChain first_engine_chain;
constinit InitChain second_engine_chain;
constinit InitChain per_process_chain;

namespace {

struct ProcessBlock {
  uint32_t process_id;
  Bytes data;
};

constinit size_t reserved_bytes = 0;

// Newest first, so the first is nearly always the caller's.
std::forward_list<ProcessBlock>& ProcessBlocks() {
  static std::forward_list<ProcessBlock> blocks;
  return blocks;
}

int CreateScratchStack() {
  return ResultOf([] { ScratchStack::Global(); }) == 0 ? INIT_SUCCEEDED : INIT_FAILED;
}

constinit InitNode scratch_node;
[[maybe_unused]] const InitNode& scratch_registration = RegisterInitNode(
    scratch_node, first_engine_chain, CreateScratchStack, nullptr, InitOrder::EARLY);

}  // namespace

int RunEngineInit() {
  static bool succeeded = false;
  if (succeeded) return INIT_SUCCEEDED;
  int result = RunInitChain(first_engine_chain);
  if (result == INIT_SUCCEEDED) result = RunInitChain(second_engine_chain);
  // Only success is remembered: after a failure the next call resumes behind the last node that
  // succeeded.
  succeeded = result == INIT_SUCCEEDED;
  return result;
}

int AttachProcess() {
  if (ResultOf([] { CurrentProcessBlock(); }) != 0) return INIT_FAILED;
  return RunInitChain(per_process_chain);
}

void DetachProcess() { RunTermChain(per_process_chain); }

uint16_t ReserveProcessSlot(size_t size) {
  const auto offset = static_cast<uint16_t>(reserved_bytes);
  // Keeps offsets even: a 5-byte slot at 0 puts the next one at 6.
  reserved_bytes += size + size % 2;
  return offset;
}

ByteSpan CurrentProcessBlock() {
  const uint32_t process_id = platform::CurrentProcessId();
  for (ProcessBlock& block : ProcessBlocks()) {
    if (block.process_id == process_id) return block.data;
  }
  // The block's size is fixed here, so slots must be reserved before a process first asks. List
  // nodes stay put, so adding a block leaves earlier spans valid.
  return ProcessBlocks().emplace_front(ProcessBlock{process_id, Bytes(reserved_bytes)}).data;
}

}  // namespace kestrune::engine
