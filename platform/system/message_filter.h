// Filters that see the messages of dialogs and menus before their windows do.
#pragma once

#include <cstdint>

namespace kestrune::platform {

class Window;

enum class MessageKind { KEY_DOWN, MENU_SELECT, COMMAND, HELP };

constexpr uint32_t KEY_F1 = 0x70;

struct WindowMessage {
  Window* window;
  MessageKind kind;
  uint32_t value = 0;            // The key, the menu item or the command.
  const void* detail = nullptr;  // The Window of a command's control, or the HelpInfo.
  bool control_held = false;
  bool shift_held = false;
};

// What help is wanted on.
struct HelpInfo {
  static constexpr uint32_t MENU_ITEM = 2;

  uint32_t context_type;
  uint32_t control_id;
  uint32_t context_id;
};

class Window {
 public:
  virtual Window* Parent() = 0;  // Null for a top-level window.
  virtual Window* Control(uint32_t id) = 0;
  virtual void Post(const WindowMessage& message) = 0;

 protected:
  ~Window() = default;
};

enum class MessageSource { DIALOG, MENU, OTHER };

// Answers true to swallow the message.
using MessageFilter = bool (*)(MessageSource source, const WindowMessage& message);

// There is room for one filter. Installing fails while it is taken.
[[nodiscard]] bool InstallMessageFilter(MessageFilter filter);
void RemoveMessageFilter(MessageFilter filter);

// Offers a message to the filter. True when that swallowed it.
bool FilterMessage(MessageSource source, const WindowMessage& message);

// Whether the user interface turns F1 into a request for help by itself. Ours does; one that does
// not says so before the client library is initialised, and calls FilterMessage.
bool HelpKeyIsBuiltIn();
void SetHelpKeyBuiltIn(bool built_in);

}  // namespace kestrune::platform
