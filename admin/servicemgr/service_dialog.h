#pragma once

#include <string>

#include "platform/services/service.h"
#include "platform/ui/dialog.h"

namespace kestrune::admin {

// Shows the state of the web server's service, and controls it. It takes no input while a command
// waits for the service.
class ServiceDialog : public platform::Dialog {
 public:
  enum Id {
    EXIT = 111,
    HELP = 113,
    STATE = 901,
    START,
    PAUSE,
    CONTINUE,
    STOP,
    FLUSH_ACL_CACHE,
    PURGE_PROXY_CACHE,
    DELETE_PROXY_CACHE,
  };

  explicit ServiceDialog(platform::Service& service);

 private:
  void OnOpen() override { Refresh(); }
  void OnCommand(int id) override;

  void Refresh();
  void Start();
  // These two tell the user of a failure, and answer false.
  bool Send(platform::ServiceControl control, platform::ServiceState target);
  bool WaitFor(platform::ServiceState target, const char* complaint);
  // The button shows the progress.
  void SendCacheControl(Id button, platform::ServiceControl control, const char* doing,
                        const char* done);
  void ShowHelp();

  platform::Service& service_;
  platform::ServiceStatus status_;
};

// Opens the service of that name and runs the dialog. Answers the program's exit status.
int RunServiceManager(const std::string& service_name);

}  // namespace kestrune::admin
