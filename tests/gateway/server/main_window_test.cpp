/*
 * Runs the server's main window against a scripted user interface. A test first queues the steps
 * for the windows it expects, by title, and then calls Serve(), during which the steps run and can
 * send requests to the live gateway. The result of Serve() tells whether the server came up, and
 * the log file and the collected panel texts show what happened on the way.
 */
#include "gateway/server/main_window.h"

#include "gateway/server/dialogs.h"
#include "platform/system/home.h"
#include "tests/gateway/support/gateway_test.h"
#include "tests/platform/ui/scripted_ui.h"

namespace kestrune::gateway {
namespace {

using platform::Dialog, platform::ID_OK, platform::Signal;

constexpr char WINDOW[] = "Kestrune Web Server";

class Window : public testing::Test {
 protected:
  Window() {
    // Panels come and go without a key press, so no step can catch them. Their text is noted as
    // they are painted, and other dialogs are passed over.
    ui_.on_paint = [this](const Dialog& dialog) {
      if (dynamic_cast<const Panel*>(&dialog) == nullptr) return;
      panels_ += dialog.Layout().title + ": " + dialog.Text(Panel::ID_TEXT) + "\n";
    };
  }

  // One argument names no file: the configuration is the home's own.
  bool Serve(const std::string& log) {
    test::WriteFile(platform::InHome("tarngate.ini"), "[WWW_LOG]\nLOG=YES\nLOGFILE=" + log);
    platform::SignalQueue signals;
    return window_.Serve(std::vector<std::string>{"ignored.ini"}, signals);
  }

  test::TempFolder folder_;
  test::ScriptedUi ui_;
  MainWindow window_;
  std::string panels_;
};

TEST_F(Window, OffersItsFourCommands) {
  const std::string log = folder_.Path("requests.log");
  // The question about stopping carries the main window's title, so the steps for it use the same
  // name. The first time it is cancelled, and the second command shows that the server was still
  // running. Cycling leaves an empty file under the log's own name, which later receives the
  // "Terminate" entry.
  ui_.Press(WINDOW, MainWindow::ABOUT)
      .In("ABOUT",
          [](Dialog& about) {
            EXPECT_EQ(about.Controls()[0].text, "Kestrune WWW Raraduzi Server");
            EXPECT_EQ(about.Controls()[1].text, "Version 1.00");
            about.UserPresses(ID_OK);
          })
      .Press(WINDOW, MainWindow::CYCLE_LOG)
      .In(WINDOW, [&](Dialog&) { EXPECT_EQ(test::ReadFile(log), ""); })
      .Press(WINDOW, MainWindow::KILL_SERVER)
      .Press(WINDOW, platform::ID_CANCEL)  // The question: the server goes on.
      .Press(WINDOW, MainWindow::KILL_SERVER)
      .In(WINDOW, [](Dialog& question) {
        EXPECT_EQ(question.Text(platform::ID_MESSAGE),
                  "Stop the server? The requests in progress are finished first, and then "
                  "nothing more is served.");
        question.UserPresses(ID_OK);
      });
  EXPECT_TRUE(Serve(log));
  EXPECT_EQ(panels_,
            "Initialize Server: Starting Server\nServer Termination: Shutting Down Server\n");
  EXPECT_THAT(test::ReadFile(log), testing::HasSubstr(R"("Terminate", "Success")"));
}

TEST_F(Window, ShowsTheStatisticsAfreshAtEachTick) {
  const auto row = [](const Dialog& dialog, int number) {
    // The left column counts since the last refresh and the right one since the start, both padded
    // to two places: ten requests give `10|10`, and one more gives ` 1|11`.
    return dialog.Text(200 + number) + "|" + dialog.Text(300 + number);
  };
  ui_.In(WINDOW,
         [](Dialog& window) {
           for (int i = 0; i < 10; ++i) test::Ask("/");
           window.UserPresses(MainWindow::SERVER_STATISTICS);
         })
      .In("SERVER STATISTICS", [&](Dialog& dialog) {
        EXPECT_THAT(dialog.Text(101), testing::MatchesRegex("../../.. ..:..:.."));
        EXPECT_EQ(dialog.Timer(), std::chrono::seconds(10));
        EXPECT_EQ(row(dialog, 7), "10|10");
        test::Ask("/nothing");
        // Fires the timer by hand, so the test need not wait ten seconds.
        dialog.TimerExpires();
        EXPECT_EQ(row(dialog, 7), " 1|11");
        EXPECT_EQ(row(dialog, 6), " 1| 1");
        EXPECT_EQ(row(dialog, 13), " 1| 1");
        window_.OnSignal(Signal::USER);  // Opens no second one.
        // The signal arrives while the statistics are still open; it has to close them and end
        // Serve() with success.
        window_.OnSignal(Signal::TERMINATE);
      });
  EXPECT_TRUE(Serve(folder_.Path("requests.log")));
}

TEST_F(Window, SaysWhyItCannotStart) {
  // The log is opened as part of the start, so a path in a folder that does not exist ends in this
  // message, and Serve() returns false.
  ui_.Message("WWW Server Error",
              "Unable to initialize application: Unable to open file: /nowhere/log: the file does "
              "not exist\n\n");
  EXPECT_FALSE(Serve("/nowhere/log"));
}

}  // namespace
}  // namespace kestrune::gateway
