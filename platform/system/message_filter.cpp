#include "platform/system/message_filter.h"

namespace kestrune::platform {
namespace {

MessageFilter installed_filter = nullptr;
bool help_key_built_in = true;

}  // namespace

bool InstallMessageFilter(MessageFilter filter) {
  if (installed_filter != nullptr) return false;
  installed_filter = filter;
  return true;
}

void RemoveMessageFilter(MessageFilter filter) {
  if (installed_filter == filter) installed_filter = nullptr;
}

bool FilterMessage(MessageSource source, const WindowMessage& message) {
  return installed_filter != nullptr && installed_filter(source, message);
}

bool HelpKeyIsBuiltIn() { return help_key_built_in; }
void SetHelpKeyBuiltIn(bool built_in) { help_key_built_in = built_in; }

}  // namespace kestrune::platform
