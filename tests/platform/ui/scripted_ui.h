#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace kestrune::test {

// A back end whose user follows a script. Each time a dialog waits for input, the next step acts
// on it; a step that opens another dialog goes on when the steps for that one are done.
class ScriptedUi : public platform::UiBackEnd {
 public:
  using Action = std::function<void(platform::Dialog&)>;

  ~ScriptedUi() override { EXPECT_EQ(steps_.size(), 0u) << "steps were never reached"; }

  ScriptedUi& In(std::string title, Action action) {
    steps_.push_back({std::move(title), std::move(action)});
    return *this;
  }
  ScriptedUi& Press(std::string title, int id) {
    return In(std::move(title), [id](auto& dialog) { EXPECT_TRUE(dialog.UserPresses(id)) << id; });
  }
  ScriptedUi& Message(std::string caption, std::string text, int answer = platform::ID_OK) {
    return In(std::move(caption), [=](platform::Dialog& box) {
      EXPECT_EQ(box.Text(platform::ID_MESSAGE), text);
      box.UserPresses(answer);
    });
  }

  // Hears each time a dialog is shown without waiting for input.
  std::function<void(const platform::Dialog&)> on_paint = [](const auto&) {};

 private:
  struct ScriptStep {
    std::string title;
    Action action;
  };

  void Open(const platform::Dialog&) override {}
  void Paint(const platform::Dialog& dialog) override { on_paint(dialog); }
  void Close() override {}
  void Step(platform::Dialog& dialog) override {
    if (steps_.empty() || steps_.front().title != dialog.Layout().title) {
      ADD_FAILURE() << "no step for \"" << dialog.Layout().title
                    << "\": " << dialog.Controls().front().text;
      return platform::Dialog::EndAll();
    }
    const Action action = std::move(steps_.front().action);
    steps_.pop_front();
    action(dialog);
  }

  std::deque<ScriptStep> steps_;
};

}  // namespace kestrune::test
