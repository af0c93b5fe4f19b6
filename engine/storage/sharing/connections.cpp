// The connection registry and the edit control of a shared file.

#include "engine/storage/files/patience.h"
#include "engine/storage/pages/damage.h"
#include "engine/storage/sharing/lock_file.h"
#include "engine/storage/sharing/parked_pages.h"
#include "engine/storage/sharing/pmgr1.h"
#include "engine/storage/sharing/transaction.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr std::chrono::seconds EDIT_CONTROL_PATIENCE{10};
constexpr FileRange REGISTRY_RANGE{REGISTRY_PAGE * DISK_PAGE_SIZE, DISK_PAGE_SIZE};
constexpr uint64_t LIVENESS_BYTES = 264;

FileRange LivenessByte(uint16_t id) { return {LIVENESS_BYTES + id, 1}; }

}  // namespace

// Never through the cache: the registry changes without a commit. One that cannot be right is
// made anew from what can be known; the next change writes it.
RegistryPage SharedVirezuduFile::ReadRegistry() {
  RegistryPage registry;
  if (ReadPageAsItIs(REGISTRY_PAGE, registry.Data()) && registry.IsSound()) return registry;
  Trace(TRACE_CONNECTIONS, "Rebuilding the registry of %s", GetName().c_str());
  registry.Rebuild([&](uint16_t id) { return IsAlive(id); },
                   [&](uint8_t number) { return HasLog(number); });
  return registry;
}

bool SharedVirezuduFile::HasLog(uint8_t number) const {
  const std::string extension = LogExtension(number);
  return platform::FileExists(CompanionPath(extension, LOG_FOLDER)) ||
         platform::FileExists(CompanionPath(extension));
}

void SharedVirezuduFile::ChangeRegistry(const std::function<void(RegistryPage&)>& change) {
  const FileRangeLock lock(File(), REGISTRY_RANGE);
  RegistryPage registry = ReadRegistry();
  change(registry);
  WritePage(REGISTRY_PAGE, registry.Data());
}

// The byte is held on an unshared file too, since others may still read it and must not take its
// writer for dead.
bool SharedVirezuduFile::TakeLiveness(uint16_t id) {
  if (!File().TryMark(LivenessByte(id))) return false;
  own_connections_.Set(id);
  return true;
}

void SharedVirezuduFile::DropLiveness(uint16_t id) {
  if (!own_connections_.Test(id)) return;
  own_connections_.Clear(id);
  File().Unmark(LivenessByte(id));
}

bool SharedVirezuduFile::IsAlive(uint16_t id) {
  return own_connections_.Test(id) || File().IsMarked(LivenessByte(id));
}

bool SharedVirezuduFile::IsOnlyOneAlive(uint16_t id) {
  const auto any_alive = [&](uint64_t first, uint64_t end) {
    return first < end && File().IsMarked({LIVENESS_BYTES + first, end - first});
  };
  return !any_alive(FIRST_CONNECTION_ID, id) && !any_alive(id + 1, LAST_CONNECTION_ID + 1);
}

// The liveness comes first, so that nobody ever finds the new slot dead.
uint16_t SharedVirezuduFile::RegisterConnection(std::string_view user_name) {
  // An empty name would mark the slot as free.
  const std::string name(user_name.empty() ? " " : user_name);
  uint16_t id = 0;
  try {
    ChangeRegistry([&](RegistryPage& registry) {
      for (uint16_t free = FIRST_CONNECTION_ID; id == 0; ++free) {
        if (free > LAST_CONNECTION_ID) Raise(Message::TOO_MANY_CONNECTIONS, Site{399});
        if (!registry.IsInUse(free) && TakeLiveness(free)) id = free;
      }
      registry.SetSlot(id, {name, ConnectionMode::REGISTERED});
    });
  } catch (...) {
    DropLiveness(id);
    throw;
  }
  Trace(TRACE_CONNECTIONS, "Registering '%s' at ID %d", name.c_str(), id);
  return id;
}

bool SharedVirezuduFile::ForceRegistration(uint16_t id) {
  Trace(TRACE_CONNECTIONS, "Forcing Registry at ID %d", id);
  const FileRangeLock lock(File(), REGISTRY_RANGE);
  return ReadRegistry().IsInUse(id) && TakeLiveness(id);
}

void SharedVirezuduFile::UnregisterConnection(uint16_t id) {
  // Only a registered user may have the lock file open: one who is alone takes it for stale.
  const bool is_last = own_connections_.Count() == 1;
  if (is_last) lock_file_.reset();
  ChangeRegistry([&](RegistryPage& registry) {
    Trace(TRACE_CONNECTIONS, "Unregistering '%s' at ID %d", registry.Slot(id).user_name.c_str(),
          id);
    registry.Dequeue(id);
    registry.SetSlot(id, {});
  });
  DropLiveness(id);
  if (is_last) ResultOf([&] { Close(); });  // What this leaves, the next user clears away.
}

void SharedVirezuduFile::AbandonConnection(uint16_t id) {
  if (own_connections_.Count() == 1) lock_file_.reset();
  ResultOf([&] { DropLiveness(id); });
}

std::optional<ConnectionSlot> SharedVirezuduFile::ReadConnectionSlot(uint16_t id) {
  const RegistryPage registry = ReadRegistry();
  if (!registry.IsInUse(id)) return std::nullopt;
  return registry.Slot(id);
}

void SharedVirezuduFile::UpdateConnectionSlot(uint16_t id,
                                              const std::function<void(ConnectionSlot&)>& change) {
  ChangeRegistry([&](RegistryPage& registry) {
    ConnectionSlot slot = registry.Slot(id);
    change(slot);
    registry.SetSlot(id, slot);
  });
}

bool SharedVirezuduFile::ReserveLogNumber(uint16_t id, uint8_t number) {
  bool reserved = false;
  ChangeRegistry([&](RegistryPage& registry) {
    for (uint16_t other = FIRST_CONNECTION_ID; other <= LAST_CONNECTION_ID; ++other) {
      if (other != id && registry.IsInUse(other) && registry.Slot(other).log_number == number)
        return;
    }
    ConnectionSlot slot = registry.Slot(id);
    slot.log_number = number;
    registry.SetSlot(id, slot);
    reserved = true;
  });
  return reserved;
}

uint16_t SharedVirezuduFile::CountConnections(bool dead_only, ConnectionMode minimum) {
  const FileRangeLock lock(File(), REGISTRY_RANGE);
  const RegistryPage registry = ReadRegistry();
  uint16_t count = 0;
  for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
    count +=
        registry.IsInUse(id) && registry.Slot(id).mode >= minimum && !(dead_only && IsAlive(id));
  }
  return count;
}

bool SharedVirezuduFile::HasOtherLiveUsers() {
  const RegistryPage registry = ReadRegistry();
  for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
    if (registry.IsInUse(id) && !own_connections_.Test(id) && IsAlive(id)) return true;
  }
  return false;
}

bool SharedVirezuduFile::IsFoundAlive(uint16_t id, const ConnectionSlot& slot, const char* lead) {
  const bool alive = IsAlive(id);
  Trace(TRACE_CONNECTIONS, "%s '%s' at ID %d %s", lead, slot.user_name.c_str(), id,
        alive ? "OK" : "DEAD");
  return alive;
}

// Neither test needs the registry's lock: a rollback makes sure of the death under it.
bool SharedVirezuduFile::TestConnection(uint16_t id) {
  if (!IsWritable()) return false;
  const auto slot = ReadConnectionSlot(id);
  return slot && !IsFoundAlive(id, *slot, "Testing connection") && RollBackUser(id);
}

uint16_t SharedVirezuduFile::TestConnections() {
  return IsWritable() ? RollBackTheDead() : NOT_TESTED;
}

uint16_t SharedVirezuduFile::RollBackTheDead() {
  const RegistryPage registry = ReadRegistry();
  uint16_t alive = 0;
  for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
    if (!registry.IsInUse(id)) continue;
    if (IsFoundAlive(id, registry.Slot(id), "Testing connection of")) {
      ++alive;
    } else {
      RollBackUser(id);
    }
  }
  return alive;
}

bool SharedVirezuduFile::RollBackUser(uint16_t id) {
  Trace(TRACE_GENERAL, "Rolling back user %d", id);
  Transaction heir;
  if (!heir.BindToConnection(*this, id)) return false;
  heir.FinishForDeadUser();
  return true;
}

bool SharedVirezuduFile::IsBeingCommitted() {
  if (Kind() == FileKind::LOCK) return false;
  if (File().IsWritable()) RollBackTheDead();
  return CountConnections(false, ConnectionMode::COMMITTING) > 0;
}

// Unlike IsBeingCommitted it rolls nobody back, so that it can be asked while the header is read.
bool SharedVirezuduFile::MayBeCommitting() {
  const RegistryPage registry = ReadRegistry();
  for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
    if (registry.IsInUse(id) && registry.Slot(id).mode >= ConnectionMode::COMMITTING) return true;
  }
  return false;
}

// A lock file is held for microseconds, and for every claim. Its edit control is therefore the
// registry's lock itself, which costs no write and ends with its holder.
void SharedVirezuduFile::AcquireEditControl(uint16_t id) {
  uint16_t holder = id;
  if (Kind() == FileKind::LOCK) {
    File().LockRange(REGISTRY_RANGE);
  } else {
    ChangeRegistry([&](RegistryPage& registry) {
      registry.Enqueue(id);
      holder = registry.Holder();
    });
  }
  try {
    if (holder != id) AwaitEditControl(id, holder);
    Refresh();
    if (Kind() == FileKind::LOCK) PlaceParkedPages(*this);
  } catch (...) {
    ReleaseEditControl(id);
    throw;
  }
}

// Whoever is at the head is tested at every turn: it may die later, or have died while it waited.
void SharedVirezuduFile::AwaitEditControl(uint16_t id, uint16_t holder) {
  Trace(TRACE_GENERAL, "Waiting file edit control");
  for (Patience patience(EDIT_CONTROL_PATIENCE); holder != id; holder = ReadRegistry().Holder()) {
    CheckSound(holder != 0);
    if (!TestConnection(holder) && !patience.Pause()) {
      Raise(Message::EDIT_CONTROL_TIMED_OUT, Site{281});
    }
  }
}

void SharedVirezuduFile::ReleaseEditControl(uint16_t id) {
  if (Kind() == FileKind::LOCK) return File().UnlockRange(REGISTRY_RANGE);
  ChangeRegistry([&](RegistryPage& registry) { registry.Dequeue(id); });
}

}  // namespace kestrune::engine
