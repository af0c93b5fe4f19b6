#pragma once

#include <memory>
#include <string>

#include "tests/system/support/running_program.h"

namespace kestrune::test {

// Headless Chromium, driven as a person would through ChromeDriver. Elements are named by XPath.
// Every call throws when the browser refuses it, as when there is no such element.
class Browser {
 public:
  Browser();
  ~Browser();

  void Open(const std::string& address);
  void Back();
  // These two wait for the page that the click leads to.
  void Follow(const std::string& element);
  void FollowAt(const std::string& element, int x, int y);
  void Click(const std::string& element);
  // Replaces what the field holds. `text` is UTF-8.
  void Type(const std::string& element, const std::string& text);

  // The value of a JavaScript expression, as text. It may be a promise.
  std::string Evaluate(const std::string& expression);
  std::string Text() { return Evaluate("document.body.innerText"); }
  void SaveScreenshot(const std::string& path);
  // Where the browser keeps its files, instead of the user's home.
  const std::string& Home() const { return profile_.Path(); }

 private:
  std::string Call(const std::string& method, const std::string& path,
                   const std::string& json = "{}");
  std::string Find(const std::string& element);
  void Navigate(const std::function<void()>& action);

  void StartDriver();

  TempFolder profile_;
  int port_ = 0;
  std::unique_ptr<RunningProgram> driver_;
  std::string session_ = "/session";
};

}  // namespace kestrune::test
