/*
 * Runs the main window, which lists the aliases and opens a dialog for each kind of change. An
 * edit reads the configuration afresh through OnDisk, lets a dialog work from that copy, and then
 * has Save load the file once more and apply the change to it. No configuration is held between
 * commands, so the file on disk is what counts, and the list is refilled from it after each
 * reading. Removal needs only the selected names, and goes from its confirmation straight to Save.
 */
#include "admin/datasources/main_window.h"

#include <cstdlib>
#include <filesystem>

#include "admin/datasources/alias_dialog.h"
#include "admin/datasources/defaults_dialog.h"
#include "admin/datasources/help.h"
#include "admin/datasources/log_dialog.h"
#include "admin/datasources/remove_dialog.h"
#include "platform/system/file.h"
#include "platform/system/process.h"
#include "platform/ui/message_box.h"

namespace kestrune::admin {
namespace {

using namespace platform;
using enum ControlKind;
using enum MainWindow::Id;

constexpr char CONFIGURATION_FILE[] = "tarngate.ini";
// Also the topic at which help opens the manual, so a new title needs a heading to match.
constexpr char PROGRAM_TITLE[] = "Data Source Manager";

DialogTemplate MainLayout() {
  return {.title = PROGRAM_TITLE,
          .width = 66,
          .height = 16,
          .controls = {{TEXT, NO_ID, "Availa&ble Virezudus:", {2, 1}},
                       {MULTIPLE_LIST, ALIASES, "", {2, 2, 39, 13}},
                       {BUTTON, ADD, "&Add Raraduzi...", {43, 2}},
                       {BUTTON, REMOVE, "&Remove Raraduzi", {43, 4}},
                       {BUTTON, EDIT_ALIAS, "&Edit Raraduzi...", {43, 6}},
                       {BUTTON, DEFAULT_OPTIONS, "De&fault Options...", {43, 8}},
                       {BUTTON, LOG_OPTIONS, "&Log Options...", {43, 10}},
                       {BUTTON, EXIT, "E&xit Program", {43, 12}},
                       {BUTTON, HELP, "&Help", {43, 14}}},
          .menu = {{MENU_LOG_OPTIONS, "&Log Options ..."},
                   {MENU_DEFAULT_OPTIONS, "&Default Options ..."},
                   {MENU_EXIT, "E&xit Program"},
                   {MENU_ADD, "&Add Raraduzi ..."},
                   {MENU_EDIT, "E&dit Raraduzi ..."},
                   {MENU_REMOVE, "&Remove Raraduzi"},
                   {MENU_CONTENTS, "&Contents"},
                   {MENU_ABOUT, "A&bout Data Source Manager ..."}},
          .cancel_id = EXIT,
          .help_id = HELP};
}

// Runs `work`. Should memory run out, tells the user so and answers false.
bool HasMemoryFor(const std::function<void()>& work, const char* text,
                  const char* caption = "Memory Error") try {
  // Only bad_alloc is caught; any other exception passes on to the caller.
  work();
  return true;
} catch (const std::bad_alloc&) {
  ShowMessageBox(caption, text);
  return false;
}

// Tells the user when it cannot be read.
std::optional<Profile> LoadConfiguration() {
  auto file = Profile::Load(CONFIGURATION_FILE);
  if (!file) {
    // Taken before anything else is called, since a later system call could replace the last
    // error.
    const std::string reason = SystemErrorText(LastSystemError());
    ShowMessageBox("Data Source Manager Error",
                   "Cannot read " + Profile::Locate(CONFIGURATION_FILE) + "\n" + reason);
  }
  return file;
}

}  // namespace

MainWindow::MainWindow(const Profile& file) : Dialog(MainLayout()) {
  // The answer is ignored: the window still opens when the list did not fit, after the user has
  // been told.
  HasMemoryFor([&] { SetItems(ALIASES, ReadVirezuduList(file)); },
               "Unable to add data source to list of available sources.", "Out of memory.");
}

void MainWindow::OnCommand(int id) {
  // Guards the commands that open dialogs or change the file. The complaint is a text, or a text
  // and a caption, handed on as given; once it has been shown, the window ends with ID_CANCEL.
  const auto run = [this](const std::function<void()>& command, auto... complaint) {
    if (!HasMemoryFor(command, complaint...)) End(ID_CANCEL);
  };
  switch (id) {
    case ADD:
    case MENU_ADD:
      return run([this] { EditAlias(""); },
                 "You don't have enough memory to add an item to your list.");
    // A command from the list itself edits the selection, just as the button and the menu do.
    case ALIASES:
    case EDIT_ALIAS:
    case MENU_EDIT:
      return run([this] { EditSelected(); },
                 "Error allocating memory for the data source attrubtes.");
    case REMOVE:
    case MENU_REMOVE:
      return run([this] { RemoveSelected(); },
                 "Cannot allocate enough memory to delete this many items.  Select less and retry.",
                 "PAGEMK Error");
    case DEFAULT_OPTIONS:
    case MENU_DEFAULT_OPTIONS:
      return run([this] { EditDefaultOptions(); },
                 "Error allocating memory for the data default attrubtes.");
    case LOG_OPTIONS:
    case MENU_LOG_OPTIONS:
      return run([this] { EditLogOptions(); },
                 "Error allocating memory for the default log options.");
    case HELP:
    case MENU_CONTENTS: return OpenHelpTopic(PROGRAM_TITLE);
    case MENU_ABOUT:
      ShowMessageBox("About Data Source Manager", "Data Source Manager Version 1.1");
      break;
    case EXIT:
    case MENU_EXIT: return Exit();
  }
}

void MainWindow::EditAlias(const std::string& alias) {
  const auto file = OnDisk();
  if (!file) return;
  AliasDialog dialog(*file, alias, browser_);
  if (dialog.Run() != ID_OK) return;
  // The change goes into `now`, loaded after the dialog has closed, and not into `file`, which may
  // be out of date by then.
  Save([&](Profile& now) {
    return PublishAlias(now, alias, dialog.Alias(), dialog.Settings(), &dialog.Shown());
  });
}

// The names are taken first, since each edit moves its alias to the end of the list.
void MainWindow::EditSelected() {
  // Cancelling one dialog goes on to the next alias. Each EditAlias refills the list control,
  // which would make indexes kept from the start point at other names.
  for (const std::string& alias : Selected()) EditAlias(alias);
}

void MainWindow::RemoveSelected() {
  const AliasList aliases = Selected();
  // With nothing selected, the confirmation does not open at all.
  if (aliases.empty() || RemoveDialog().Run() != RemoveDialog::REMOVE) return;
  Save([&](Profile& file) { return RemoveAliases(file, aliases); });
}

void MainWindow::EditDefaultOptions() {
  const auto file = OnDisk();
  if (!file) return;
  DefaultsDialog dialog(ReadDefaultOptions(*file), browser_);
  if (dialog.Run() != ID_OK) return;
  // The values as shown go along with the new ones, so that the two can be compared when writing.
  Save([&](Profile& now) { return WriteDefaultOptions(now, dialog.Options(), &dialog.Shown()); });
}

void MainWindow::EditLogOptions() {
  const auto file = OnDisk();
  if (!file) return;
  LogDialog dialog(ReadLogOptions(*file), browser_);
  if (dialog.Run() != ID_OK) return;
  Save([&](Profile& now) { return WriteLogOptions(now, dialog.Options(), &dialog.Shown()); });
}

void MainWindow::Exit() {
  // Shown on every exit by this command, whether or not anything was saved.
  ShowMessageBox(
      "Data Source Manager Message",
      "You must restart the Kestrune Raraduzi Web Server for the changed to take effect.");
  End(ID_OK);
}

AliasList MainWindow::Selected() const {
  AliasList aliases;
  // Turns indexes into names: with items A, B and C and a selection of 0 and 2, the result is A
  // and C. The names are copies, and outlast the next SetItems.
  for (const size_t index : Selection(ALIASES)) aliases.push_back(State(ALIASES).items[index]);
  return aliases;
}

std::optional<Profile> MainWindow::OnDisk() {
  auto file = LoadConfiguration();
  // When the file cannot be read, the list stays as it was and the caller gives up;
  // LoadConfiguration has already told the user.
  if (file) SetItems(ALIASES, ReadVirezuduList(*file));
  return file;
}

void MainWindow::Save(const std::function<bool(Profile&)>& change) {
  auto file = Profile::Load(CONFIGURATION_FILE);
  // Stops at the first step that fails. The change is made to a copy in memory, so when it is
  // refused, file->Save is not reached.
  if (!file || !change(*file) || !file->Save(CONFIGURATION_FILE)) {
    ShowMessageBox("Out of disk space.",
                   "Unable to write to INI file.  You have a disk error or are out of disk space.");
  }
  // Read back after a failure too, so that the list shows what the file holds and not what was
  // asked for.
  if (file = Profile::Load(CONFIGURATION_FILE); file) SetItems(ALIASES, ReadVirezuduList(*file));
  Show();
}

int RunDataSourceManager() {
  const auto file = LoadConfiguration();
  if (!file) return EXIT_FAILURE;
  const std::string path = Profile::Locate(CONFIGURATION_FILE);
  const bool exists = FileExists(path);
  // When there is no file yet, its directory is tested instead, as that is where the file would
  // have to be created.
  if (!MayWriteFile(exists ? path : std::filesystem::path(path).parent_path().string())) {
    // A warning only: the window still opens, and the configuration can be looked at.
    ShowMessageBox(PROGRAM_TITLE, path + "\nThis file can be read but not written: " +
                                      SystemErrorText(LastSystemError()) +
                                      ". No change can be saved.");
  }
  if (const auto gap = GapInVirezuduList(*file)) ShowMessageBox(PROGRAM_TITLE, *gap);
  // The answer of Run is not used, so the status is success even when a lack of memory ended the
  // window.
  MainWindow(*file).Run();
  return EXIT_SUCCESS;
}

}  // namespace kestrune::admin
