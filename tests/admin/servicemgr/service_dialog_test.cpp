#include "admin/servicemgr/service_dialog.h"

#include <gmock/gmock.h>

#include <deque>

#include "tests/platform/ui/scripted_ui.h"
#include "tests/support/fake_clock.h"

namespace kestrune::test {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using admin::ServiceDialog;
using enum ServiceDialog::Id;
using enum ServiceState;

constexpr char TITLE[] = "Corvane Web Server Manager";
constexpr uint32_t START_CODE = 0;

// Reports its statuses in turn, and the last one for ever.
struct FakeService : Service {
  std::optional<ServiceStatus> Status() override {
    ++queries;
    const auto status = statuses.front();
    if (statuses.size() > 1) statuses.pop_front();
    return status;
  }
  bool Start() override { return Control(ServiceControl{START_CODE}); }
  bool Control(ServiceControl control) override {
    sent.push_back(static_cast<uint32_t>(control));
    errno = error;
    return error == 0;
  }

  std::deque<std::optional<ServiceStatus>> statuses;
  int error = 0;
  int queries = 0;
  std::vector<uint32_t> sent;
};

ServiceStatus At(ServiceState state, uint32_t check_point = 0, Milliseconds hint = 0ms) {
  return {state, ServiceStatus::ACCEPTS_STOP, check_point, hint};
}

TEST(ServiceDialog, EnablesWhatTheStateAllows) {
  const struct {
    std::optional<ServiceStatus> status;
    std::string text;
    std::vector<int> enabled;
  } cases[] = {
      {ServiceStatus{STOPPED}, "Service stopped", {902}},
      {ServiceStatus{START_PENDING}, "Service start pending", {}},
      {ServiceStatus{STOP_PENDING}, "Service stop pending", {}},
      {At(RUNNING), "Service running", {903, 905, 906, 907, 908}},
      {At(CONTINUE_PENDING), "Service continue pending", {905}},
      {At(PAUSE_PENDING), "Service pause pending", {905}},
      {At(PAUSED), "Service paused", {904, 905}},
      {ServiceStatus{PAUSED, 2}, "Service paused", {904}},
      {ServiceStatus{ServiceState{8}}, "Service state unknown", {}},
      {std::nullopt, "Service state unknown", {}},
  };
  for (const auto& row : cases) {
    FakeService service;
    service.statuses = {row.status};
    ScriptedUi ui;
    ui.In(TITLE, [&](Dialog& dialog) {
      std::vector<int> enabled;
      for (int id = START; id <= DELETE_PROXY_CACHE; ++id) {
        if (dialog.IsEnabled(id)) enabled.push_back(id);
      }
      EXPECT_EQ(dialog.Text(STATE), row.text);
      EXPECT_EQ(enabled, row.enabled) << row.text;
      dialog.UserPresses(EXIT);
    });
    ServiceDialog(service).Run();
  }
}

TEST(ServiceDialog, GivesTheFocusOfADoneCommandToTheFirstThatCanFollow) {
  FakeService service;
  service.statuses = {At(RUNNING), At(RUNNING), ServiceStatus{STOPPED}};
  ScriptedUi ui;
  ui.In(TITLE, [](Dialog& dialog) {
      dialog.UserFocuses(STOP);
      dialog.UserPresses(STOP);
    }).In(TITLE, [](Dialog& dialog) {
    EXPECT_EQ(dialog.Focus(), START);
    dialog.UserPresses(EXIT);
  });
  ServiceDialog(service).Run();
}

TEST(ServiceDialog, WaitsForAsLongAsTheServiceMakesProgress) {
  const std::string no_response = "Service did not respond as expected";
  const struct {
    int button;
    uint32_t code;
    std::deque<std::optional<ServiceStatus>> statuses;
    int error;
    std::string message;
    int refreshes;  // Those at the start and after the command aside.
    Milliseconds waited;
  } cases[] = {
      {START,
       START_CODE,
       {At(STOPPED), At(START_PENDING, 1, 70ms), At(START_PENDING, 1, 70ms),
        At(START_PENDING, 2, 9ms), At(RUNNING)},
       0,
       "",
       4,
       149ms},
      {START,
       START_CODE,
       {At(STOPPED)},
       0,
       "The service did not start.\nPlease examine the Application Event Log\nfor further "
       "information",
       2,
       0ms},
      {START, START_CODE, {At(STOPPED)}, EACCES, "Permission denied", 0, 0ms},
      {PAUSE, 2, {At(RUNNING)}, 0, no_response, 2, 0ms},
      {CONTINUE, 3, {At(PAUSED), At(RUNNING, 1)}, 0, "", 1, 0ms},
      {STOP, 1, {At(RUNNING), At(STOP_PENDING, 5, 30ms)}, 0, no_response, 3, 60ms},
      {STOP, 1, {At(RUNNING)}, 9999, "Unknown system error encountered", 0, 0ms},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    FakeClock clock;
    FakeService service;
    service.statuses = row.statuses;
    service.error = row.error;
    ScriptedUi ui;
    ui.Press(TITLE, row.button);
    if (!row.message.empty()) ui.Message(TITLE, row.message);
    ui.Press(TITLE, ID_CANCEL);
    ServiceDialog(service).Run();
    EXPECT_THAT(service.sent, testing::ElementsAre(row.code));
    EXPECT_EQ(service.queries - 2, row.refreshes);
    EXPECT_EQ(clock.TickCount(), row.waited);
  }
}

TEST(ServiceDialog, ShowsACacheCommandsProgressOnItsButton) {
  const struct {
    int button;
    int answer;
    int error;
    std::vector<uint32_t> sent;
    std::string labels;
  } cases[] = {
      {906, 0, 0, {128}, "Flush ACL cache/Flushing cache/Cache flushed/Flush ACL cache/"},
      {907, 0, 0, {129}, "Purge proxy cache/Purging cache/Cache purged/Purge proxy cache/"},
      {908, ID_OK, 0, {130}, "Delete proxy cache/Deleting cache/Cache deleted/Delete proxy cache/"},
      {908, ID_CANCEL, 0, {}, "Delete proxy cache/"},
      {906, 0, EINVAL, {128}, "Flush ACL cache/Flushing cache/Flush ACL cache/"},
  };
  for (const auto& row : cases) {
    FakeClock clock;
    FakeService service;
    service.statuses = {At(RUNNING)};
    service.error = row.error;
    ScriptedUi ui;
    ServiceDialog dialog(service);
    std::string labels;
    ui.on_paint = [&](const Dialog&) {
      const std::string label = dialog.Text(row.button) + "/";
      if (!labels.ends_with(label)) labels += label;
    };
    ui.Press(TITLE, row.button);
    if (row.answer != 0) ui.Message(TITLE, "Delete the entire cache?", row.answer);
    if (row.error != 0) ui.Message(TITLE, "Invalid argument");
    ui.Press(TITLE, EXIT);
    dialog.Run();
    EXPECT_EQ(service.sent, row.sent);
    EXPECT_EQ(labels, row.labels);
  }
}

TEST(ServiceDialog, FailsWhenThereIsNoSuchService) {
  ScriptedUi ui;
  ui.Message(TITLE, "No such file or directory");
  EXPECT_EQ(admin::RunServiceManager("GOPHERS"), 1);
}

}  // namespace
}  // namespace kestrune::test
