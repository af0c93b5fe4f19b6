// rendle: a small infobase viewer, through which the managers show their help.
#include <stdexcept>

#include "platform/programs/rendle/document.h"
#include "platform/services/conversation.h"
#include "platform/services/viewer.h"
#include "platform/system/signals.h"
#include "platform/ui/message_box.h"
#include "platform/ui/terminal_program.h"

namespace kestrune::viewer {
namespace {

using namespace platform;

constexpr char USAGE[] = R"(Usage: rendle

Shows one topic of an infobase on the terminal. kbxwcfg and cwsmgr start it for
their help, and tell it what to show; there is no need to run it by hand.
)";

constexpr char CAPTION[] = "Help";

// The TEXT of a command [name("TEXT")].
std::optional<std::string> ArgumentOf(std::string_view command, const std::string& name) {
  // For the name open, [open("a.kbx")] gives a.kbx. The opening is removed before the closing is
  // looked for, so one quotation mark cannot serve as both: [open(")] is refused. The text between
  // is taken as it stands, without escapes.
  const std::string opening = "[" + name + "(\"";
  constexpr std::string_view CLOSING = "\")]";
  if (!command.starts_with(opening)) return std::nullopt;
  command.remove_prefix(opening.size());
  if (!command.ends_with(CLOSING)) return std::nullopt;
  return std::string(command.substr(0, command.size() - CLOSING.size()));
}

class Viewer {
 public:
  // Takes commands until one of them is a jump, and answers what there is to show then.
  std::string AwaitPage() {
    // Each wait is kept short so that the loop looks again at the deadline and at a terminate
    // request. A wait that brings no client just goes round again, and an "open" does not extend
    // the deadline.
    constexpr Milliseconds PATIENCE{1000};
    auto host = ConversationHost::Offer(VIEWER_SERVICE);
    const Milliseconds deadline = TickCount() + VIEWER_TIMEOUT;
    while (host && !has_jumped_ && TickCount() < deadline && !SignalQueue::HoldsTerminate()) {
      host->AnswerNext(PATIENCE, [this](auto, std::string_view command) { return Obey(command); });
    }
    return page_;
  }

 private:
  // The result becomes the reply to the program that sent the command: true for done, false for
  // refused or unknown.
  bool Obey(std::string_view command) {
    if (const auto path = ArgumentOf(command, "open")) return Open(*path);
    if (const auto topic = ArgumentOf(command, "jumplink")) return Jump(*topic);
    return false;
  }

  // A failure does not end the waiting. The message stays in page_, and a jump that follows finds
  // no document and leaves it there, so the user sees why the infobase did not open.
  bool Open(const std::string& path) try {
    document_.emplace(path);
    return true;
  } catch (const std::runtime_error& error) {
    page_ = "Cannot open " + path + "\n" + error.what();
    return false;
  }

  // Marked as jumped before anything can fail, since a refused jump must end AwaitPage too. With a
  // document open, a missing topic becomes the page itself.
  bool Jump(const std::string& topic) {
    has_jumped_ = true;
    if (!document_) return false;
    const auto text = document_->TextOfTopic(topic);
    page_ = text.value_or("There is no topic \"" + topic + "\".");
    return text.has_value();
  }

  std::optional<Document> document_;
  // Shown when the time runs out, or the conversation cannot be offered, before a command has
  // changed the page.
  std::string page_ = "No program has asked for a topic.";
  bool has_jumped_ = false;
};

}  // namespace
}  // namespace kestrune::viewer

int main(int argc, char** argv) {
  using namespace kestrune::viewer;
  return RunTerminalProgram({argv, argv + argc}, USAGE, [] {
    ShowMessageBox(CAPTION, Viewer().AwaitPage());
    return 0;
  });
}
