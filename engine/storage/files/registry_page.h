// Page 1 of a file: who is connected, and who is in the queue for the edit control. Connection n
// has the 32 bytes from 32 n on.
//
//   0        8          9      10           11     12
//   | unused | previous | next | log number | mode | user name |
//
// The queue is a ring through `previous` and `next`, closed by slot 1. Its first connection holds
// the edit control.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

 private:
  uint8_t& Byte(uint16_t id, size_t field);
  uint8_t Link(uint16_t id, size_t field) const;

  std::array<uint8_t, DISK_PAGE_SIZE> bytes_{};
};

}  // namespace kestrune::engine
