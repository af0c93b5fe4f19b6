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
#include "picture.h"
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

void ShowWarnings(const Notes& notes) {
  for (const std::string& warning : notes.warnings) {
    std::cerr << "kbxmake: warning: " << warning << '\n';
  }
  if (const size_t lost = notes.lost_characters; lost > 0) {
    std::cerr << "kbxmake: warning: " << lost << (lost == 1 ? " character has" : " characters have")
              << " no place in Windows-1252 and became \"?\"\n";
  }
}

// The second reading of the Markdown hands each block to the writer as it ends.
void Write(const fs::path& in, std::string_view markdown, Outline& outline,
           const std::string& title, InfobaseWriter& writer) {
  writer.SetTitle(title);
  for (const std::string& path : outline.notes.pictures) {
    writer.AddPicture(path, ReadPicture(in.parent_path() / path));
  }
  const Progress progress(outline.records);
  size_t written = 0;
  Notes again;  // The first reading has noted all of it.
  ReadMarkdown(markdown, again, [&](Block&& block) {
    outline.links.Lead(block);
    writer.Write(block);
    progress.Show(++written);
  });
  writer.Finish();
}

void Replace(const fs::path& in, std::string_view markdown, Outline& outline,
             const std::string& title, const fs::path& out) try {
  const WorkFolder work(out);
  {
    InfobaseWriter writer(work.File());
    Write(in, markdown, outline, title, writer);
  }  // Closed.
  fs::rename(work.File(), out);
} catch (const BadPicture&) {
  throw;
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
  const std::string markdown = ReadWholeFile(in);
  Outline outline = ReadOutline(markdown);
  const std::string stored_title = ToWindows1252(title, outline.notes.lost_characters);
  ShowWarnings(outline.notes);
  Replace(in, markdown, outline, stored_title, out);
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
