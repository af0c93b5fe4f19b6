// Page 1 of a file: who is connected, and who is in the queue for the edit control. Connection n
// has the 32 bytes from 32 n on.
//
//   0        8          9      10           11     12
//   | unused | previous | next | log number | mode | user name |
//
// The queue is a ring through `previous` and `next`, closed by slot 1. Its first connection holds
// the edit control.
//
// The registry holds nothing but who is connected, and all of that but the queue's order can be
// known otherwise: so one whose links or modes cannot be right is made anew, never a reason to
// shut the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/pages/disk_page.h"

namespace kestrune::engine {

inline constexpr uint16_t FIRST_CONNECTION_ID = 2;
inline constexpr uint16_t LAST_CONNECTION_ID = 125;
inline constexpr uint8_t NO_LOG_NUMBER = 255;

enum class ConnectionMode : uint8_t { FREE = 0, REGISTERED = 1, EDITING = 2, COMMITTING = 3 };

struct ConnectionSlot {
  std::string user_name;
  ConnectionMode mode = ConnectionMode::FREE;
  uint8_t log_number = NO_LOG_NUMBER;
};

class RegistryPage {
 public:
  // With no connection and an empty queue.
  RegistryPage();

  PageBytes Data() { return bytes_; }

  bool IsInUse(uint16_t id) const;
  ConnectionSlot Slot(uint16_t id) const;
  // The name is cut to 19 characters. An empty one frees the slot.
  void SetSlot(uint16_t id, const ConnectionSlot& slot);

  // 0 when the queue is empty.
  uint16_t Holder() const;
  // These two also set the connection's mode. Dequeuing one that is not queued does only that.
  void Enqueue(uint16_t id);
  void Dequeue(uint16_t id);

  // Whether the page can be right: of the registry's kind; each free slot all zeros but for its
  // log number; each slot in use in mode 1, 2 or 3, and queued exactly when its mode is 2 or 3; the
  // queue one ring through all that are queued, with each link answered by a link back.
  bool IsSound() const;

  // Makes a sound page of one that is not. It keeps every slot in use and every slot whose
  // connection `is_alive`, a name that it lacks becoming a blank. A mode that cannot be right
  // becomes 3 if the slot's log `has_log`, since that log then decides what its death leaves to
  // undo, and 1 if not, alive or dead: whoever takes over a dead connection is alive, and must
  // read the mode that it had. The queue keeps its order from the head for as long as the links
  // hold together, and is followed by the other slots in mode 3 and then 2, so that a live holder
  // keeps the edit control.
  void Rebuild(const std::function<bool(uint16_t id)>& is_alive,
               const std::function<bool(uint8_t log_number)>& has_log);

 private:
  uint8_t& Byte(uint16_t id, size_t field);
  uint8_t Link(uint16_t id, size_t field) const;
  uint8_t RawByte(uint16_t id, size_t field) const;
  std::vector<uint16_t> SoundHeadOfQueue() const;
  void Append(uint16_t id);

  std::array<uint8_t, DISK_PAGE_SIZE> bytes_{};
};

}  // namespace kestrune::engine
