/*
 * Drives the data source manager through a scripted user interface and checks the configuration
 * that it leaves in tarngate.ini. A test as a rule queues steps on ui_, each for the window with a
 * given title, and then calls Run, which writes the starting configuration, queues the way out and
 * runs the program. The steps happen in there, not where they are written, so a lambda must copy
 * what is gone by then and may refer to locals that outlive Run. Saved then reads the file back.
 */
#include <gmock/gmock.h>
#include <kbx.h>

#include <filesystem>

#include "admin/datasources/alias_dialog.h"
#include "admin/datasources/defaults_dialog.h"
#include "admin/datasources/log_dialog.h"
#include "admin/datasources/main_window.h"
#include "admin/datasources/remove_dialog.h"
#include "platform/services/viewer.h"
#include "platform/system/home.h"
#include "platform/system/registry.h"
#include "tests/platform/ui/scripted_ui.h"
#include "tests/support/faulty_files.h"
#include "tests/support/temp_folder.h"

// A variable rather than a constant, so that a step can change the answer while the program runs.
static uint32_t infobase_version = KBX_CURRENT_VERSION;
// The name follows the linker's --wrap option, which sends calls of Kbx_GetVirezuduVersion here.
extern "C" uint32_t __wrap_Kbx_GetVirezuduVersion(VirezuduHandle*) { return infobase_version; }

namespace kestrune::test {
namespace {

using namespace platform;
using namespace admin;
using testing::ElementsAre;

constexpr char MAIN[] = "Data Source Manager";
constexpr char ALIAS[] = "Alias Information";
constexpr char FILES[] = "Select Data Source";
constexpr char REMOVAL[] = "Remove Data Source From INI";
constexpr char CANNOT_OPEN[] = "Warning.  Cannot open infobase.";
// Positions in a combo, which offers either Custom, Default and None or Yes, Default and No. The
// two sets share their numbers, so a test for CUSTOM is also one for YES.
enum Choice { CUSTOM = 0, YES = 0, DEFAULT = 1, NONE = 2, NO = 2 };

class DataSources : public testing::Test {
 protected:
  DataSources() {
    std::filesystem::copy_file(InstalledManual(), infobase_);
    // The home folder outlasts a test, so what an earlier one left in this file must go.
    std::filesystem::remove(InHome("registry.ini"));
    // A global too: without this, a version set by one test would reach the next.
    infobase_version = KBX_CURRENT_VERSION;
  }

  // Runs the program on `configuration` through the steps scripted so far, and leaves it.
  void Run(const std::string& configuration) {
    // Written after the steps are queued but before they run, so a step that edits the file by
    // hand finds this text and may replace it.
    WriteFile(InHome("tarngate.ini"), configuration);
    // Queued behind the test's own steps. A test therefore queues all of them before it calls Run,
    // and may call Run again with new ones.
    ui_.Press(MAIN, MainWindow::EXIT)
        .Message(
            "Data Source Manager Message",
            "You must restart the Kestrune Raraduzi Web Server for the changed to take effect.");
    EXPECT_EQ(RunDataSourceManager(), 0);
  }

  // `file` is a full path, or a name in the folder that the file dialog shows. It is copied into
  // the step, which runs after this function has returned.
  void Pick(const std::string& file) {
    ui_.In(FILES, [file](Dialog& files) {
      files.UserTypes(ID_FILE_NAME, file);
      files.UserPresses(ID_OK);
    });
  }

  void Rename(const std::string& alias) {
    ui_.In(ALIAS, [alias](Dialog& dialog) {
      dialog.UserTypes(AliasDialog::ALIAS, alias);
      dialog.UserPresses(ID_OK);
    });
  }

  // `marks` are positions in the list, counted from 0, and `command` is the button or menu item to
  // press after marking them.
  void MarkAndPress(std::vector<size_t> marks, int command) {
    ui_.In(MAIN, [=](Dialog& main) {
      for (const size_t mark : marks) main.UserMarks(MainWindow::ALIASES, mark);
      main.UserPresses(command);
    });
  }

  static std::string Saved() { return ReadFile(InHome("tarngate.ini")); }
  // One section as a single line, in the file's order, such as "PATH=x;TITLE=y;". A key with an
  // empty value shows as "ACL=;", which tells it from a missing key.
  static std::string Saved(const std::string& section) {
    std::string entries;
    for (const auto& [key, value] : Profile(Saved()).Entries(section))
      entries += key + "=" + value + ";";
    return entries;
  }

  const TempFolder folder_;
  // Built from folder_, so it must stay declared after it.
  const std::string infobase_ = folder_.Path("Hand.kbx");
  ScriptedUi ui_;
};

TEST_F(DataSources, BrowsesUntilAnInfobasePasses) {
  WriteFile(folder_.Path("bad.kbx"), "no infobase");
  // 777 is refused and 778, set in a later step, is accepted, so the limit lies between the two.
  infobase_version = 777;
  ui_.Press(MAIN, MainWindow::MENU_ADD).Press(ALIAS, AliasDialog::BROWSE);
  Pick(folder_.Path("bad.kbx"));
  ui_.Press(CANNOT_OPEN, ID_OK);
  Pick("Hand.kbx");  // The dialog has come back in the same folder.
  ui_.In("Raraduzi version is not compatible with Web Server", [](Dialog& box) {
    EXPECT_EQ(box.Text(ID_MESSAGE), "Raraduzi version number must be version 3.1 or later");
    // Set inside the step, so that the second Pick still meets 777 and the third meets 778. An
    // assignment outside would take effect before the program had started.
    infobase_version = 778;
    box.UserPresses(ID_OK);
  });
  Pick("Hand.kbx");
  ui_.Press(ALIAS, ID_OK);
  Run("");
  // Neither alias nor title was typed: the alias is the file's name, and the title comes from the
  // infobase.
  EXPECT_EQ(Saved(), "[VIREZUDUS]\nKBX1=Hand.kbx\n\n[Hand.kbx]\nPATH=" + infobase_ +
                         "\nTITLE=The Kestrune Manual\n");
}

TEST_F(DataSources, BrowseFillsTheEditThatHadTheFocus) {
  ui_.Press(MAIN, MainWindow::ADD).In(ALIAS, [&](Dialog& dialog) {
    dialog.UserTypes(AliasDialog::PATH, infobase_);
    dialog.UserTypes(AliasDialog::ALIAS, "hand");
    // The alias was typed last, and it is no path that could be browsed for.
    EXPECT_FALSE(dialog.IsEnabled(AliasDialog::BROWSE));
    // The edit for the ACL file is enabled in the Custom mode alone, so the mode must come before
    // the focus.
    dialog.UserChooses(AliasDialog::ACL_MODE, CUSTOM);
    dialog.UserFocuses(AliasDialog::ACL_FILE);
    // As when the user tabs to the button: it now has the focus itself, and the dialog must still
    // know that the ACL edit had it before. The picked file must end up in ACL and leave PATH
    // alone.
    dialog.UserFocuses(AliasDialog::BROWSE);
    dialog.UserPresses(AliasDialog::BROWSE);
  });
  WriteFile(folder_.Path("staff.acl"), "allow 127.0.0.1\n");
  Pick(folder_.Path("staff.acl"));
  ui_.Press(ALIAS, ID_OK);
  Run("");
  EXPECT_EQ(Saved("hand"), "PATH=" + infobase_ +
                               ";TITLE=The Kestrune Manual;ACL=" + folder_.Path("staff.acl") + ";");
}

TEST_F(DataSources, ShowsAndStoresEachModeOfASetting) {
  // `before` and `after` are the key's value in [a]: no key is Default, an empty one None or No,
  // and other values Custom or Yes, save "NO" and "0", which are No. An `edit` of 0 means that the
  // combo has no edit. In the TOCHELPURL row there is no key, so Default shows the general 7;
  // Custom with nothing typed then stores that 7 as the alias's own. "12 words" is stored as 12.
  const struct {
    std::string key;
    int combo, edit;
    std::string before;  // "-" for no key.
    size_t shown_choice;
    std::string shown_text;
    size_t choice;
    std::string typed, after;
  } cases[] = {
      {"ACL", 1044, 1059, "own", CUSTOM, "own", DEFAULT, "", "-"},
      {"ACL", 1044, 1059, "-", DEFAULT, "7", NONE, "", ""},
      {"DOCHELPURL", 1043, 1012, "", NONE, "", CUSTOM, "/d", "/d"},
      {"TOCHELPURL", 1052, 1013, "-", DEFAULT, "7", CUSTOM, "", "7"},
      {"QUERYHELPURL", 1053, 1011, "/q", CUSTOM, "/q", CUSTOM, "", "/q"},
      {"INFOHELPURL", 1054, 1010, "/i", CUSTOM, "/i", NONE, "", ""},
      {"RECORDSWHITS", 1055, 0, "YES", YES, "", DEFAULT, "", "-"},
      {"RECORDSWHITS", 1055, 0, "", NO, "", NO, "", ""},  // Unchanged, so untouched.
      {"HEADINGSWHITS", 1056, 0, "NO", NO, "", YES, "", "YES"},
      {"HEADINGSWHITS", 1056, 0, "-", DEFAULT, "", NO, "", "NO"},
      {"WORDSAROUNDHITS", 1057, 1008, "5", YES, "5", NO, "", ""},
      {"WORDSAROUNDHITS", 1057, 1008, "-", DEFAULT, "7", YES, "12 words", "12"},
      {"WORDSAROUNDHITS", 1057, 1008, "0", NO, "", DEFAULT, "", "-"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.key + "=" + row.before);
    ui_.Press(MAIN, MainWindow::ALIASES).In(ALIAS, [&](Dialog& dialog) {
      EXPECT_EQ(dialog.Choice(row.combo), row.shown_choice);
      EXPECT_EQ(row.edit != 0 ? dialog.Text(row.edit) : "", row.shown_text);
      dialog.UserChooses(row.combo, NONE);  // A detour loses nothing.
      dialog.UserChooses(row.combo, row.choice);
      // The words around hits are typed at Yes, not Custom, but both are 0, so one comparison
      // serves every row.
      EXPECT_TRUE(row.edit == 0 || dialog.IsEnabled(row.edit) == (row.choice == CUSTOM));
      if (!row.typed.empty()) dialog.UserTypes(row.edit, row.typed);
      dialog.UserPresses(ID_OK);
    });
    // The general value is 7 in each run and no row has 7 in `before`, so a 7 on the screen can
    // only be the default.
    Run("[WWW_OPTIONS]\n" + row.key + "=7\n[VIREZUDUS]\nKBX1=a\n[a]\nPATH=" + infobase_ + "\n" +
        (row.before != "-" ? row.key + "=" + row.before : ""));
    // Tells a removed key, "-", from one that is there but empty.
    EXPECT_EQ(Profile(Saved()).Get("a", row.key).value_or("-"), row.after);
  }
}

TEST_F(DataSources, RefusesAnAliasThatCannotBeServed) {
  const std::string invalid = "  The one you entered has invalid URL characters.";
  const std::string reserved = "  The one you entered is reserved.";
  // "www_log" and "TAKEN" differ in case from the section and the alias that they clash with, and
  // are refused all the same.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a b", invalid},
      {"a]", invalid},
      {"a/b", invalid},
      {"a?", invalid},
      {"50%", invalid},
      {"caf\xE9", invalid},
      {"..", invalid},
      {"www_log", reserved},
      {"Virezudus", reserved},
      {"WWW_OPTIONS", reserved},
      {"StdObject", reserved},
      {"TAKEN", "  The one you entered is already in the list."}};
  // Opened once: each refusal leaves the dialog open for the next name.
  ui_.Press(MAIN, MainWindow::ADD);
  for (const auto& [alias, reason] : cases) {
    Rename(alias);
    ui_.Message("Alias Error", "You must enter a valid alias name." + reason);
  }
  // One character more than the 255 allowed. This message bears the dialog's own title, not "Alias
  // Error".
  Rename(std::string(256, 'a'));
  ui_.Message(ALIAS, "A text may have at most 255 characters.").Press(ALIAS, ID_CANCEL);
  Run("[VIREZUDUS]\nKBX1=taken\n");
  EXPECT_EQ(Saved(), "[VIREZUDUS]\nKBX1=taken\n");
}

TEST_F(DataSources, EditsEachSelectedAliasAndLosesNothing) {
  MarkAndPress({0, 1}, MainWindow::MENU_EDIT);
  // The first alias is "a", whose /gone.kbx does not exist. The message comes before its dialog,
  // which still opens.
  ui_.Press(CANNOT_OPEN, ID_OK);
  Rename("new");
  // For "b". The name is free in the list, although the file has an old section called that.
  Rename("unlisted");
  Run("[VIREZUDUS]\nKBX1=a\nKBX2=b\nKBX3=c\n[a]\nPATH=/gone.kbx\nTITLE=Kept\nBUTTONS=text\n"
      "[b]\nPATH=" +
      infobase_ + "\nDOCPAGESIZE=5\n[unlisted]\nPATH=/old\nACL=/old.acl\n");
  // Renamed aliases move to the end, and the numbers close up: a, b, c becomes c, new, unlisted.
  EXPECT_EQ(Saved("VIREZUDUS"), "KBX1=c;KBX2=new;KBX3=unlisted;");
  EXPECT_THAT(Profile(Saved()).Sections(), ElementsAre("VIREZUDUS", "new", "unlisted"));
  EXPECT_EQ(Saved("new"), "PATH=/gone.kbx;TITLE=Kept;BUTTONS=text;");
  // The old [unlisted] is replaced, not merged, so its ACL is gone. "b" had no title and gets the
  // infobase's, while DOCPAGESIZE moves along unchanged.
  EXPECT_EQ(Saved("unlisted"), "PATH=" + infobase_ + ";DOCPAGESIZE=5;TITLE=The Kestrune Manual;");
}

TEST_F(DataSources, RemovesTheSelectedAliasesOnceConfirmed) {
  // Cancelled, so nothing may go: "a" is still listed in the last step.
  ui_.Press(MAIN, MainWindow::REMOVE).Press(REMOVAL, ID_CANCEL);
  MarkAndPress({1, 2}, MainWindow::MENU_REMOVE);
  ui_.Press(REMOVAL, RemoveDialog::REMOVE).In(MAIN, [](Dialog& main) {
    EXPECT_THAT(main.State(MainWindow::ALIASES).items, ElementsAre("a", "d", "e"));
  });
  Run("[VIREZUDUS]\nKBX1=a\nKBX2=b\nKBX3=www_log\nKBX4=d\nKBX5=e\n[a]\n[b]\nPATH=x\n[WWW_LOG]\n");
  // The marks 1 and 2 were "b" and "www_log". [b] goes with its alias, but [WWW_LOG] stays,
  // because that section holds the log options. "d" and "e" move up to KBX2 and KBX3.
  EXPECT_EQ(Saved(), "[VIREZUDUS]\nKBX1=a\nKBX2=d\nKBX3=e\n[a]\n[WWW_LOG]\n");
}

TEST_F(DataSources, ReportsAFailedWriteAndLeavesTheFileWhole) {
  // Declared for the whole test, so that it is still in force when the steps run.
  const FaultyFiles disk(Fault::DISK_FULL, 0);
  const std::tuple<int, std::string, int> commands[] = {
      {MainWindow::EDIT_ALIAS, ALIAS, ID_OK},
      {MainWindow::REMOVE, REMOVAL, RemoveDialog::REMOVE},
      {MainWindow::DEFAULT_OPTIONS, "Default Options", DefaultsDialog::OK},
      {MainWindow::LOG_OPTIONS, "Log Options", ID_OK}};
  // Each round starts in the main window again: a failed write is reported and the program goes
  // on.
  for (const auto& [command, title, accept] : commands) {
    ui_.Press(MAIN, command)
        .Press(title, accept)
        .Message("Out of disk space.",
                 "Unable to write to INI file.  You have a disk error or are out of disk space.");
  }
  const std::string configuration = "[VIREZUDUS]\nKBX1=a\n[a]\nPATH=" + infobase_ + "\n";
  Run(configuration);
  // The whole text is compared, so a file cut short or half rewritten would fail here.
  EXPECT_EQ(Saved(), configuration);
}

TEST_F(DataSources, WritesTheDefaultsUnderTheGatewaysKeys) {
  // Without a key the dialog shows 4. MAXREFLINES counts where MAXREFERENCELINES is missing, and
  // the latter wins where both stand, even with 0.
  const std::pair<std::string, std::string> reference_lines[] = {
      {"", "4"}, {"MAXREFLINES=2", "2"}, {"MAXREFLINES=2\nMAXREFERENCELINES=0", "0"}};
  for (const auto& row : reference_lines) {
    ui_.Press(MAIN, MainWindow::MENU_DEFAULT_OPTIONS).In("Default Options", [&](Dialog& dialog) {
      EXPECT_EQ(dialog.Text(DefaultsDialog::REFERENCE_LINES), row.second);
      EXPECT_TRUE(dialog.IsEnabled(DefaultsDialog::BROWSE));
      EXPECT_FALSE(dialog.IsEnabled(DefaultsDialog::WORD_COUNT));
      dialog.UserPresses(DefaultsDialog::HEADINGS_WITH_HITS);
      // Each edit gets its own number as text, so the values below tell which edit was written
      // under which key: ACL=1014 came from edit 1014.
      for (const int id : {1008, 1010, 1011, 1012, 1013, 1014, 1047})
        dialog.UserTypes(id, std::to_string(id));
      // The last edit typed into, 1047, holds the number of reference lines, so there is no file
      // to browse for.
      EXPECT_FALSE(dialog.IsEnabled(DefaultsDialog::BROWSE));
      dialog.UserPresses(DefaultsDialog::OK);
    });
    Run("[WWW_OPTIONS]\n" + row.first);
    EXPECT_THAT(Saved("WWW_OPTIONS"), testing::HasSubstr("MAXREFERENCELINES=1047;"));
    EXPECT_THAT(Saved("WWW_OPTIONS"),
                testing::HasSubstr(
                    "ACL=1014;DOCHELPURL=1012;TOCHELPURL=1013;QUERYHELPURL=1011;INFOHELPURL=1010;"
                    "HEADINGSWHITS=YES;WORDSAROUNDHITS=1008;"));
  }
}

TEST_F(DataSources, WritesEveryLogSwitch) {
  ui_.Press(MAIN, MainWindow::MENU_LOG_OPTIONS).In("Log Options", [](Dialog& dialog) {
    EXPECT_FALSE(dialog.IsEnabled(LogDialog::FILE_NAME) || dialog.IsEnabled(LogDialog::BROWSE));
    // The order matters: 1002 opens the file dialog that Pick answers, and Browse is disabled
    // until logging is on. The other four switch boxes over, which turns Errors off, hence
    // ERROR=NO below.
    for (const int id : {1017, 1020, 1023, 1025, 1002}) EXPECT_TRUE(dialog.UserPresses(id));
  });
  Pick("/web.log");
  ui_.Press("Log Options", ID_OK);
  Run("");
  // System and Errors are on without a key, as for the gateway.
  EXPECT_EQ(Saved("WWW_LOG"), "LOG=YES;LOGFILE=/web.log;DOC=YES;STDOBJECT=YES;ERROR=NO;");
}

// What was edited by hand while the program ran stays: each dialog shows the file as it is, and OK
// writes only what was changed in the dialog.
TEST_F(DataSources, KeepsWhatWasEditedByHand) {
  const std::string by_hand =
      "[WWW_OPTIONS]\nACL=/hand.acl\n[VIREZUDUS]\nKBX1=a\n[a]\nPATH=" + infobase_ +
      "\nTITLE=The Kestrune Manual\nACL=/mine.acl\n";
  ui_.In(MAIN,
         [&](Dialog& main) {
           // The program has already started on the text given to Run, and this replaces it under
           // the open main window.
           WriteFile(InHome("tarngate.ini"), by_hand);
           main.UserPresses(MainWindow::DEFAULT_OPTIONS);
         })
      .In("Default Options",
          [&](Dialog& dialog) {
            EXPECT_EQ(dialog.Text(DefaultsDialog::ACL_FILE), "/hand.acl");
            dialog.UserTypes(SettingsDialog::DOCUMENT_URL, "/doc");
            WriteFile(InHome("tarngate.ini"),
                      Profile(Saved()).Text() + "[WWW_OPTIONS]\n");  // Unchanged in meaning.
            // The dialog still shows /hand.acl when the file changes to /later.acl. Nobody touched
            // that edit, so OK must write the new URL and leave the ACL alone.
            std::string now = Saved();
            // 9 is the length of "/hand.acl", as it is of "/mine.acl" further down.
            now.replace(now.find("/hand.acl"), 9, "/later.acl");
            WriteFile(InHome("tarngate.ini"), now);
            dialog.UserPresses(DefaultsDialog::OK);
          })
      .Press(MAIN, MainWindow::ALIASES)
      .In(ALIAS, [&](Dialog& dialog) {
        EXPECT_EQ(dialog.Text(AliasDialog::ACL_FILE), "/mine.acl");
        std::string now = Saved();
        now.replace(now.find("/mine.acl"), 9, "/other.acl");
        WriteFile(InHome("tarngate.ini"), now);
        dialog.UserChooses(AliasDialog::RECORDS_WITH_HITS, YES);
        dialog.UserPresses(ID_OK);
      });
  // This text has no [WWW_OPTIONS] and no ACL, so those in the result can come only from the edits
  // made during the run.
  Run("[VIREZUDUS]\nKBX1=a\n[a]\nPATH=" + infobase_ + "\n");
  EXPECT_EQ(Saved("WWW_OPTIONS"), "ACL=/later.acl;DOCHELPURL=/doc;");
  EXPECT_EQ(Saved("a"),
            "PATH=" + infobase_ + ";TITLE=The Kestrune Manual;ACL=/other.acl;RECORDSWHITS=YES;");
}

// Until the administrator keeps the path or changes it.
TEST_F(DataSources, SaysWhatIsWrongWithAPath) {
  WriteFile(folder_.Path("notes.kbx"), "no infobase");
  const std::string keep = "\n\nOK keeps this path all the same; Cancel goes back to it.";
  const std::pair<std::string, std::string> cases[] = {
      {"", "No path is given."},
      {folder_.Path("gone.kbx"), folder_.Path("gone.kbx") + "\nThis file does not exist."},
      {folder_.Path(), folder_.Path() + "\nThis is a folder, not an infobase."}};
  ui_.Press(MAIN, MainWindow::ADD);
  for (const auto& [path, fault] : cases) {
    // `path` is copied, because the loop has ended by the time that the step runs.
    ui_.In(ALIAS, [path](Dialog& dialog) {
      dialog.UserTypes(AliasDialog::PATH, path);
      dialog.UserTypes(AliasDialog::ALIAS, "notes");
      dialog.UserPresses(ID_OK);
    });
    // Cancel goes back to the open alias dialog, where the next round types another path.
    ui_.Message("Raraduzi Path", fault + keep, ID_CANCEL);
  }
  ui_.In(ALIAS, [&](Dialog& dialog) {
    // After Cancel the focus is on the path at fault, so Browse applies to it.
    EXPECT_EQ(dialog.Focus(), AliasDialog::PATH);
    dialog.UserTypes(AliasDialog::PATH, folder_.Path("notes.kbx"));
    dialog.UserPresses(AliasDialog::BROWSE);
  });
  ui_.In(FILES, [&](Dialog& files) {
    files.UserTypes(ID_FILE_NAME, folder_.Path("missing.kbx"));
    files.UserPresses(ID_OK);
  });
  // A missing file is refused by the file dialog itself, which stays open. Cancelling it leaves
  // notes.kbx in the path, and OK then brings up the question about that file.
  ui_.Message(FILES, folder_.Path("missing.kbx") + "\nThis file does not exist.")
      .Press(FILES, ID_CANCEL)
      .Press(ALIAS, ID_OK)
      .In("Raraduzi Path", [&](Dialog& box) {
        // Only the start and the end are compared, as the reason between them is not fixed by this
        // test.
        EXPECT_THAT(box.Text(ID_MESSAGE),
                    testing::StartsWith(folder_.Path("notes.kbx") +
                                        "\nThis file is not an infobase that the gateway can "
                                        "serve: "));
        EXPECT_THAT(box.Text(ID_MESSAGE), testing::EndsWith(keep));
        box.UserPresses(ID_OK);
      });
  Run("");
  // The alias is still "notes" from the rounds above. The title is empty, since none could be read
  // from such a file.
  EXPECT_EQ(Saved("notes"), "PATH=" + folder_.Path("notes.kbx") + ";TITLE=;");
}

TEST_F(DataSources, ShowsAMissingLogKeyAsTheGatewayTakesIt) {
  ui_.Press(MAIN, MainWindow::LOG_OPTIONS).In("Log Options", [](Dialog& dialog) {
    // Counts on the ids from QUERIES to ERRORS being consecutive, with those that are on by
    // default from SYSTEM onwards.
    for (int id = LogDialog::QUERIES; id <= LogDialog::ERRORS; ++id) {
      EXPECT_EQ(dialog.IsChecked(id), id >= LogDialog::SYSTEM) << id;
    }
    dialog.UserPresses(ID_OK);
  });
  const std::string configuration = "[WWW_LOG]\nLOG=YES\nLOGFILE=/web.log\n";
  Run(configuration);
  // OK without a change must not write the defaults out as keys.
  EXPECT_EQ(Saved(), configuration);
}

TEST_F(DataSources, WritesWhatTheGatewayReadsAsItWasMeant) {
  // The numbers run 1, 3, 4. The gateway stops at the gap, so it serves "a" alone.
  ui_.Message(MAIN,
              "[VIREZUDUS] has no KBX2, so the gateway does not serve the aliases listed after it: "
              "c, b. They are in the list here, and the next change saved numbers every alias "
              "again.")
      .In(MAIN,
          [](Dialog& main) {
            EXPECT_THAT(main.State(MainWindow::ALIASES).items, ElementsAre("a", "c", "b"));
            main.UserPresses(MainWindow::ALIASES);
          })
      .In(ALIAS, [](Dialog& dialog) {
        EXPECT_EQ(dialog.Text(AliasDialog::PATH), "");  // The section has none.
        dialog.UserChooses(AliasDialog::DOCUMENT_MODE, CUSTOM);
        dialog.UserTypes(AliasDialog::DOCUMENT_URL, "http://h/caf\xC3\xA9");  // As typed.
        dialog.UserPresses(ID_OK);
      });
  ui_.Message("Raraduzi Path",
              "No path is given.\n\nOK keeps this path all the same; Cancel goes back to it.");
  Run("[VIREZUDUS]\nKBX1=a\nKBX3=c\nKBX4=b\n[a]\nTITLE=A\n");
  // The edited alias goes to the end even under its old name, and saving closes the gap in the
  // numbers.
  EXPECT_EQ(ReadVirezuduList(Profile(Saved())), (AliasList{"c", "b", "a"}));
  EXPECT_EQ(Profile(Saved()).Entries("VIREZUDUS").size(), 3u);
  // The empty path was kept, yet no PATH key is added. The two UTF-8 bytes typed for the last
  // letter are stored as the single Windows-1252 byte \xE9.
  EXPECT_EQ(Saved("a"), "TITLE=A;DOCHELPURL=http://h/caf\xE9;");
}

TEST_F(DataSources, SaysWhatKeepsHelpFromOpening) {
  RegistryKey(RegistryRoot::LOCAL_MACHINE, "Software\\Kestrune\\Server\\Lookup")
      .Write("Global", "");
  // The command names a program that is not in the test's folder, so it cannot be found.
  RegistryKey(RegistryRoot::CLASSES_ROOT, "Raraduzi\\shell\\open")
      .Write("command", folder_.Path("open %1"));
  ui_.Press(MAIN, MainWindow::MENU_CONTENTS)
      .Message("Help Error", "Error Querying Registry")
      .Message("KBXWCFG.EXE Error", "Couldn't find RENDLE.EXE");
  Run("");
}

TEST_F(DataSources, OpensNothingMoreOnceItIsTerminated) {
  // Run is not used here, since it would queue Exit and the restart message, and neither comes
  // once the dialogs have been ended.
  WriteFile(InHome("tarngate.ini"), "[VIREZUDUS]\nKBX1=a\nKBX2=b\n");
  MarkAndPress({0, 1}, MainWindow::EDIT_ALIAS);
  // Two aliases were marked but one dialog is scripted: after EndAll the second must not open.
  ui_.In(ALIAS, [](Dialog&) { Dialog::EndAll(); });
  RunDataSourceManager();
}

}  // namespace
}  // namespace kestrune::test
