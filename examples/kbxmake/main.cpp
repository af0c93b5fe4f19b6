// kbxmake: makes an infobase from a Markdown file. It needs only what any outside program has:
//
//   c++ -std=c++20 *.cpp $(pkg-config --cflags --libs kbx md4c) -o kbxmake
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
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

bool IsDigit(unsigned char c) { return std::isdigit(c) != 0; }

// A folder that stays locked while this process lives.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder)
      : descriptor_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) != 0) Release();
  }
  FolderLock(const FolderLock&) = delete;
  ~FolderLock() { Release(); }

  bool Held() const { return descriptor_ >= 0; }

 private:
  void Release() {
    if (descriptor_ >= 0) close(std::exchange(descriptor_, -1));
  }

  int descriptor_;
};

// The infobase is built in a new folder beside its place, and moved there once it is whole and
// durable. A crash leaves the folder behind, unlocked, and the next run removes it.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& out) {
    RemoveStrays(out);
    for (int number = 1;; ++number) {
      path_ = out.string() + '.' + std::to_string(number) + ".tmp";
      if (!fs::create_directory(path_)) continue;
      lock_ = std::make_unique<FolderLock>(path_);
      if (lock_->Held()) return;
      throw std::system_error(errno, std::generic_category());
    }
  }
  WorkFolder(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  fs::path File() const { return path_ / "new.kbx"; }

 private:
  // Those that another run is using are locked.
  static void RemoveStrays(const fs::path& out) {
    const std::string prefix = out.filename().string() + '.';
    std::error_code ignored;
    const fs::path folder = out.parent_path().empty() ? "." : out.parent_path();
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix) || !name.ends_with(".tmp") || !entry.is_directory(ignored)) {
        continue;
      }
      const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
      if (number.empty() || !std::ranges::all_of(number, IsDigit)) continue;
      if (FolderLock(entry.path()).Held()) fs::remove_all(entry.path(), ignored);
    }
  }

  fs::path path_;
  std::unique_ptr<FolderLock> lock_;
};

// A file that is renamed stays so after a crash once its folder is on the disk.
void SyncFolder(const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = descriptor >= 0 && fsync(descriptor) == 0;
  const int error = errno;
  if (descriptor >= 0) close(descriptor);
  if (!synced) throw std::system_error(error, std::generic_category());
}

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
void Write(const fs::path& in, MarkdownFile& markdown, Outline& outline, const std::string& title,
           InfobaseWriter& writer) {
  writer.SetTitle(title);
  for (const std::string& path : outline.notes.pictures) {
    writer.AddPicture(path, ReadPicture(in.parent_path() / path));
  }
  const Progress progress(outline.records);
  size_t written = 0;
  Notes again;  // The first reading has noted all of it.
  markdown.ReadAgain([&](std::string_view part) {
    ReadMarkdown(part, again, [&](Block&& block) {
      outline.links.Lead(block);
      writer.Write(block);
      progress.Show(++written);
    });
  });
  writer.Finish();
}

void Replace(const fs::path& in, MarkdownFile& markdown, Outline& outline, const std::string& title,
             const fs::path& out) try {
  const WorkFolder work(out);
  {
    // What the reading holds, the batches can't: its largest part at most, where a batch of that
    // size would hold about three times as much. What stands before it may outweigh a tiny text.
    const size_t held = std::min(markdown.LargestPart() / 3, markdown.Size());
    InfobaseWriter writer(work.File(), markdown.Size() - held, outline.records);
    Write(in, markdown, outline, title, writer);
  }  // Closed.
  fs::rename(work.File(), out);
  SyncFolder(out);
} catch (const BadPicture&) {
  throw;
} catch (const std::system_error& failure) {
  throw std::runtime_error("cannot write " + out.string() + ": " + failure.code().message());
} catch (const std::runtime_error& failure) {
  throw std::runtime_error("cannot write " + out.string() + ": " + failure.what());
}

void Make(const fs::path& in, const fs::path& out, const std::string& title) {
  std::error_code either_is_missing;
  if (fs::equivalent(in, out, either_is_missing)) {
    throw std::runtime_error("IN and OUT are the same file");
  }
  MarkdownFile markdown(in);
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
