// kbxmake: makes an infobase from a Markdown file.
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "examples/kbxmake/document.h"
#include "examples/kbxmake/infobase_writer.h"
#include "platform/system/code_page.h"
#include "platform/system/file.h"
#include "platform/system/process.h"

namespace kbxmake {
namespace {

namespace fs = std::filesystem;
namespace platform = kestrune::platform;

constexpr char USAGE[] = "usage: kbxmake [--title TEXT] IN.md OUT.kbx\n";
constexpr char HELP[] = R"(
Makes an infobase from a Markdown file in UTF-8. Each heading, paragraph, list
item and code block becomes a record. Emphasis, links to headings (#my-heading),
web links and .bmp or .wmf pictures are kept. The gateway shows the web links
when its HTTPBROWSER setting includes the name "browser".

  --title TEXT  the infobase's title; by default the name of IN without .md
  --help        this text

OUT.kbx is replaced only when all has gone well.
)";

constexpr int EXIT_USAGE = 2;

// The infobase is built in a folder beside its place, and moved there when it is whole.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& out)
      : path_(out.string() + '.' + std::to_string(platform::CurrentProcessId()) + ".tmp") {
    std::error_code error;
    if (!fs::create_directory(path_, error)) {
      throw std::runtime_error("cannot write " + out.string() + ": " +
                               (error ? error.message() : path_.string() + " is in the way"));
    }
  }
  WorkFolder(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  fs::path File() const { return path_ / "new.kbx"; }

 private:
  fs::path path_;
};

// One line on a terminal, which is wiped at the end.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total) {}
  Progress(const Progress&) = delete;
  ~Progress() {
    if (shown_) std::cerr << "\r\033[K";
  }

  void Show(size_t done) const {
    constexpr size_t STEP = 500;
    if (!shown_ || (done % STEP != 0 && done != total_)) return;
    std::cerr << "\rkbxmake: " << done << " of " << total_ << " records";
  }

 private:
  size_t total_;
  bool shown_ = platform::DiagnosticsGoToTerminal();
};

void Make(const fs::path& in, const fs::path& out, const std::string& title) {
  const std::optional<std::string> markdown = platform::ReadWholeFile(in);
  if (!markdown) {
    const std::string reason = platform::SystemErrorText(platform::LastSystemError());
    throw std::runtime_error("cannot read " + in.string() + ": " + reason);
  }
  if (platform::IsSameFile(in, out)) throw std::runtime_error("IN and OUT are the same file");

  const Document document = ReadMarkdown(*markdown);
  size_t lost = 0;
  const std::string stored_title = platform::FromUtf8(title, &lost);
  lost += document.lost_characters;
  for (const std::string& text : document.warnings)
    std::cerr << "kbxmake: warning: " << text << '\n';
  if (lost > 0) {
    std::cerr << "kbxmake: warning: " << lost << (lost == 1 ? " character has" : " characters have")
              << " no place in Windows-1252 and became \"?\"\n";
  }

  const WorkFolder work(out);
  const Progress progress(document.blocks.size());
  WriteInfobase(document, {work.File(), stored_title, in.parent_path(),
                           [&progress](size_t done) { progress.Show(done); }});
  fs::rename(work.File(), out);
  if (!platform::FlushFolderOf(out)) throw std::runtime_error("cannot flush " + out.string());
}

int Run(const std::vector<std::string>& arguments) {
  std::optional<std::string> title;
  std::vector<fs::path> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--help") {
      std::cout << USAGE << HELP;
      return EXIT_SUCCESS;
    }
    if (arguments[i] == "--title" && i + 1 < arguments.size()) {
      title = arguments[++i];
    } else if (arguments[i].starts_with('-')) {
      files.clear();
      break;
    } else {
      files.emplace_back(arguments[i]);
    }
  }
  if (files.size() != 2) {
    std::cerr << USAGE;
    return EXIT_USAGE;
  }
  Make(files[0], files[1], title.value_or(files[0].stem().string()));
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace kbxmake

int main(int argc, char** argv) {
  try {
    return kbxmake::Run({argv + 1, argv + argc});
  } catch (const std::exception& failure) {
    std::cerr << "kbxmake: " << failure.what() << '\n';
    return EXIT_FAILURE;
  }
}
