// The library's counted initialisation, and the filter that gives F1 its meaning where the user
// interface does not.
#include "client/core/errors.h"
#include "platform/system/message_filter.h"

using namespace kestrune::client;
using namespace kestrune::platform;

namespace {

constexpr uint32_t HELP_BUTTON = 9;

int initializations = 0;
uint16_t last_menu_item = 0;
HelpInfo posted_help;  // Must outlive the message that points to it.

Window& TopLevelWindow(Window& window) {
  Window* top = &window;
  while (Window* parent = top->Parent()) top = parent;
  return *top;
}

bool IsHelpKey(const WindowMessage& message) {
  return message.kind == MessageKind::KEY_DOWN && message.value == KEY_F1 &&
         !message.control_held && !message.shift_held;
}

// In a dialog F1 presses the Help button; in a menu it asks for help on the selected item.
bool HelpKeyHook(MessageSource source, const WindowMessage& message) {
  if (source == MessageSource::MENU && message.kind == MessageKind::MENU_SELECT) {
    last_menu_item = static_cast<uint16_t>(message.value);
  }
  if (!IsHelpKey(message)) return false;

  Window& top = TopLevelWindow(*message.window);
  if (source == MessageSource::DIALOG) {
    top.Post({&top, MessageKind::COMMAND, HELP_BUTTON, top.Control(HELP_BUTTON)});
    return true;
  }
  if (source == MessageSource::MENU) {
    posted_help = {HelpInfo::MENU_ITEM, last_menu_item, 0};
    top.Post({&top, MessageKind::HELP, 0, &posted_help});
  }
  return false;
}

}  // namespace

KbxStatus Kbx_Initialize() {
  if (initializations == 0 && !HelpKeyIsBuiltIn() && !InstallMessageFilter(HelpKeyHook)) {
    return SetClientError(CLIENT_ERR_NO_RESOURCES);
  }
  ++initializations;
  return STATUS_OK;
}

void Kbx_Terminate() {
  if (initializations > 0 && --initializations == 0) RemoveMessageFilter(HelpKeyHook);
}

uint32_t Kbx_GetLibraryVersion() { return KBX_CURRENT_VERSION; }
