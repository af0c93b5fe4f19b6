#include "admin/servicemgr/service_dialog.h"

#include <cstdlib>

#include "platform/services/viewer.h"
#include "platform/system/process.h"
#include "platform/ui/message_box.h"

namespace kestrune::admin {
namespace {

using namespace platform;
using enum ControlKind;
using enum ServiceState;

constexpr char CAPTION[] = "Corvane Web Server Manager";
constexpr char UNKNOWN_ERROR[] = "Unknown system error encountered";
constexpr char NO_RESPONSE[] = "Service did not respond as expected";
constexpr char NOT_STARTED[] =
    "The service did not start.\nPlease examine the Application Event Log\nfor further information";
constexpr char CONFIRM_DELETE[] = "Delete the entire cache?";

constexpr ServiceStatus UNKNOWN_STATUS = {.state = ServiceState{0}};
constexpr Milliseconds DONE_TEXT_TIME{1000};

const char* StateText(ServiceState state) {
  switch (state) {
    case STOPPED: return "Service stopped";
    case START_PENDING: return "Service start pending";
    case STOP_PENDING: return "Service stop pending";
    case RUNNING: return "Service running";
    case CONTINUE_PENDING: return "Service continue pending";
    case PAUSE_PENDING: return "Service pause pending";
    case PAUSED: return "Service paused";
  }
  return "Service state unknown";
}

void ShowSystemError(int error) {
  if (error == 0) return;
  ShowMessageBox(CAPTION, IsKnownSystemError(error) ? SystemErrorText(error) : UNKNOWN_ERROR);
}

}  // namespace

ServiceDialog::ServiceDialog(Service& service)
    : Dialog({.title = CAPTION,
              .width = 44,
              .height = 11,
              .controls = {{TEXT, STATE, "", {4, 1, 36}},
                           {BUTTON, START, "Start", {3, 3}},
                           {BUTTON, PAUSE, "Pause", {3, 4}},
                           {BUTTON, CONTINUE, "Continue", {3, 5}},
                           {BUTTON, STOP, "Stop", {3, 6}},
                           {BUTTON, FLUSH_ACL_CACHE, "Flush ACL cache", {19, 3}},
                           {BUTTON, PURGE_PROXY_CACHE, "Purge proxy cache", {19, 4}},
                           {BUTTON, DELETE_PROXY_CACHE, "Delete proxy cache", {19, 5}},
                           {BUTTON, HELP, "Help", {13, 9}},
                           {BUTTON, EXIT, "Exit", {22, 9}}},
              .help_id = HELP}),
      service_(service) {}

void ServiceDialog::OnCommand(int id) {
  switch (id) {
    case START: Start(); break;
    case PAUSE: Send(ServiceControl::PAUSE, PAUSED); break;
    case CONTINUE: Send(ServiceControl::CONTINUE, RUNNING); break;
    case STOP: Send(ServiceControl::STOP, STOPPED); break;
    case FLUSH_ACL_CACHE:
      SendCacheControl(FLUSH_ACL_CACHE, CONTROL_FLUSH_ACL_CACHE, "Flushing cache", "Cache flushed");
      break;
    case PURGE_PROXY_CACHE:
      SendCacheControl(PURGE_PROXY_CACHE, CONTROL_PURGE_PROXY_CACHE, "Purging cache",
                       "Cache purged");
      break;
    case DELETE_PROXY_CACHE:
      if (ShowMessageBox(CAPTION, CONFIRM_DELETE, MessageButtons::OK_CANCEL) != ID_OK) return;
      SendCacheControl(DELETE_PROXY_CACHE, CONTROL_DELETE_PROXY_CACHE, "Deleting cache",
                       "Cache deleted");
      break;
    case HELP: ShowHelp(); break;
    default: return End(id);
  }
  Refresh();
}

void ServiceDialog::Refresh() {
  const int focused = Focus();
  status_ = service_.Status().value_or(UNKNOWN_STATUS);
  SetText(STATE, StateText(status_.state));
  Enable(START, status_.state == STOPPED);
  for (const int id : {PAUSE, FLUSH_ACL_CACHE, PURGE_PROXY_CACHE, DELETE_PROXY_CACHE}) {
    Enable(id, status_.state == RUNNING);
  }
  Enable(CONTINUE, status_.state == PAUSED);
  Enable(STOP, (status_.controls_accepted & ServiceStatus::ACCEPTS_STOP) != 0);
  // A command that has done its work hands the focus to the first that can follow it: Stop's goes
  // to Start, not on to Help.
  if (focused != NO_ID && !IsEnabled(focused)) {
    for (const int id : {START, PAUSE, CONTINUE, STOP}) {
      if (IsEnabled(id)) {
        SetFocus(id);
        break;
      }
    }
  }
  Show();
}

void ServiceDialog::Start() {
  if (!service_.Start()) return ShowSystemError(LastSystemError());
  WaitFor(RUNNING, NOT_STARTED);
}

bool ServiceDialog::Send(ServiceControl control, ServiceState target) {
  if (service_.Control(control)) return WaitFor(target, NO_RESPONSE);
  ShowSystemError(LastSystemError());
  return false;
}

// For as long as the check point moves; one that stands still gets a second chance.
bool ServiceDialog::WaitFor(ServiceState target, const char* complaint) {
  const auto makes_progress = [this] {
    const uint32_t check_point = status_.check_point;
    Sleep(status_.wait_hint);
    Refresh();
    return status_.check_point != check_point;
  };
  constexpr int CHANCES = 2;
  for (int standstills = 0; status_.state != target && standstills < CHANCES;) {
    standstills = makes_progress() ? 0 : standstills + 1;
  }
  if (status_.state != target) ShowMessageBox(CAPTION, complaint);
  return status_.state == target;
}

void ServiceDialog::SendCacheControl(Id button, ServiceControl control, const char* doing,
                                     const char* done) {
  const std::string label = Text(button);
  SetText(button, doing);
  Show();
  if (Send(control, RUNNING)) {
    SetText(button, done);
    Show();
    Sleep(DONE_TEXT_TIME);
  }
  SetText(button, label);
}

void ServiceDialog::ShowHelp() {
  int error = 0;
  UiBackEnd::Current()->Lend([&] {
    if (!ShowHelpContext(WEB_SERVER_HELP_FILE, SERVICE_MANAGER_HELP_CONTEXT))
      error = LastSystemError();
  });
  ShowSystemError(error);
}

int RunServiceManager(const std::string& service_name) {
  const auto service = Service::Open(service_name);
  if (!service) {
    ShowSystemError(LastSystemError());
    return EXIT_FAILURE;
  }
  ServiceDialog(*service).Run();
  return EXIT_SUCCESS;
}

}  // namespace kestrune::admin
