// kbxmake: makes an infobase from a Markdown file. It needs only what any outside program has:
//
//   c++ -std=c++20 *.cpp $(pkg-config --cflags --libs kbx md4c) -o kbxmake
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document.h"
#include "infobase_writer.h"
#include "windows_1252.h"

namespace kbxmake {
namespace {

namespace fs = std::filesystem;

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

// The infobase is built in a new folder beside its place, and moved there when it is whole.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& out) {
    for (int number = 1;; ++number) {
      path_ = out.string() + '.' + std::to_string(number) + ".tmp";
      if (!fs::exists(path_) && fs::create_directory(path_)) return;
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
  explicit Progress(size_t total) : total_(total) {
    std::error_code ignored;
    shown_ = fs::is_character_file("/dev/stderr", ignored);  // Not a file or a pipe.
  }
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
  bool shown_;
};

void ShowWarnings(const Document& document) {
  for (const std::string& warning : document.warnings) {
    std::cerr << "kbxmake: warning: " << warning << '\n';
  }
  if (const size_t lost = document.lost_characters; lost > 0) {
    std::cerr << "kbxmake: warning: " << lost << (lost == 1 ? " character has" : " characters have")
              << " no place in Windows-1252 and became \"?\"\n";
  }
}

void Replace(const fs::path& out, const Document& document) try {
  const WorkFolder work(out);
  const Progress progress(document.blocks.size());
  WriteInfobase(document, work.File(), [&](size_t done) { progress.Show(done); });
  fs::rename(work.File(), out);
} catch (const fs::filesystem_error& failure) {
  throw std::runtime_error("cannot write " + out.string() + ": " + failure.code().message());
} catch (const std::runtime_error& failure) {
  throw std::runtime_error("cannot write " + out.string() + ": " + failure.what());
}

void Make(const fs::path& in, const fs::path& out, const std::string& title) {
  std::error_code either_is_missing;
  if (fs::equivalent(in, out, either_is_missing)) {
    throw std::runtime_error("IN and OUT are the same file");
  }
  Document document = ReadMarkdown(in);
  document.title = ToWindows1252(title, document.lost_characters);
  ShowWarnings(document);
  Replace(out, document);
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
