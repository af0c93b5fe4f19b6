/*
 * Edits the settings of one alias, filling the controls from the configuration when the dialog is
 * built and gathering them again in Collected. Each location, and the word count, pairs a combo
 * with an edit: the combo picks the mode, and OnChange swaps the edit's text to suit. The title on
 * show belongs to the path in titled_path_, so CheckInfobase and Store set the two together.
 * Nothing here writes the configuration: the caller takes the settings after Run and can compare
 * them with the snapshot made at the end of the constructor.
 */
#include "admin/datasources/alias_dialog.h"

#include "admin/datasources/probe.h"
#include "platform/ui/message_box.h"

namespace kestrune::admin {
namespace {

using namespace platform;
using enum ControlKind;
using enum SettingsDialog::SharedId;
using enum AliasDialog::Id;

// Row i serves locations[i] of the alias and of the server's defaults alike, so the rows must keep
// the order of those arrays.
constexpr struct {
  int combo;
  int edit;
} LOCATION_CONTROLS[LOCATION_COUNT] = {{ACL_MODE, ACL_FILE},
                                       {DOCUMENT_MODE, DOCUMENT_URL},
                                       {CONTENTS_MODE, CONTENTS_URL},
                                       {QUERY_MODE, QUERY_URL},
                                       {INFORMATION_MODE, INFORMATION_URL}};

// Both in the order of Mode.
const std::vector<std::string> LOCATION_CHOICES = {"Custom", "Default", "None"};
const std::vector<std::string> QUERY_CHOICES = {"YES", "Default", "NO"};

DialogTemplate AliasLayout() {
  return {"Alias Information",
          76,
          20,
          {{TEXT, NO_ID, "Raraduzi Path:", {2, 1}},
           {EDIT, PATH, "", {18, 1, 44}},
           {BUTTON, BROWSE, "&Browse...", {62, 1}},
           {TEXT, NO_ID, "Raraduzi Alias:", {2, 2}},
           {EDIT, ALIAS, "", {18, 2, 44}},
           {TEXT, NO_ID, "Raraduzi Title:", {2, 3}},
           {TEXT, TITLE, "", {18, 3, 56}},

           {TEXT, NO_ID, "ACL:", {2, 5}},
           {COMBO, ACL_MODE, "", {23, 5, 12}},
           {TEXT, NO_ID, "File", {37, 5}},
           {EDIT, ACL_FILE, "", {42, 5, 32}},

           {TEXT, NO_ID, "Help Locations", {2, 7}},
           {TEXT, NO_ID, "Document:", {4, 8}},
           {COMBO, DOCUMENT_MODE, "", {23, 8, 12}},
           {EDIT, DOCUMENT_URL, "", {37, 8, 37}},
           {TEXT, NO_ID, "Table Of Contents:", {4, 9}},
           {COMBO, CONTENTS_MODE, "", {23, 9, 12}},
           {EDIT, CONTENTS_URL, "", {37, 9, 37}},
           {TEXT, NO_ID, "Query:", {4, 10}},
           {COMBO, QUERY_MODE, "", {23, 10, 12}},
           {EDIT, QUERY_URL, "", {37, 10, 37}},
           {TEXT, NO_ID, "Information:", {4, 11}},
           {COMBO, INFORMATION_MODE, "", {23, 11, 12}},
           {EDIT, INFORMATION_URL, "", {37, 11, 37}},

           {TEXT, NO_ID, "Query Options", {2, 13}},
           {TEXT, NO_ID, "Records With Hits:", {4, 14}},
           {COMBO, RECORDS_WITH_HITS, "", {23, 14, 12}},
           {TEXT, NO_ID, "Headings With Hits:", {4, 15}},
           {COMBO, HEADINGS_WITH_HITS, "", {23, 15, 12}},
           {TEXT, NO_ID, "Words Around Hits:", {4, 16}},
           {COMBO, WORDS_MODE, "", {23, 16, 12}},
           {TEXT, NO_ID, "Number Of Words:", {37, 16}},
           {EDIT, WORD_COUNT, "", {54, 16, 7}}}};
}

}  // namespace

// The edited alias is left out of others_, so that keeping its own name does not count as a
// duplicate. An empty alias takes nothing out, since the list holds no empty names.
AliasDialog::AliasDialog(const Profile& file, const std::string& alias, FileBrowser& browser)
    : SettingsDialog(AliasLayout(),
                     alias.empty() ? "DSM - Add Raraduzi..." : "DSM - Edit Raraduzi..."),
      others_(Without(ReadVirezuduList(file), alias)),
      settings_(alias.empty() ? AliasSettings() : ReadVirezuduSection(file, alias)),
      browser_(browser),
      titled_path_(settings_.path) {
  SetText(PATH, settings_.path);
  SetText(ALIAS, alias);
  SetText(TITLE, settings_.title);

  // Where the alias has no value of its own, the server's is the one to start from.
  const DefaultOptions defaults = ReadDefaultOptions(file);
  for (size_t i = 0; i < LOCATION_COUNT; ++i) {
    const auto [combo, edit] = LOCATION_CONTROLS[i];
    const auto& [own, mode] = settings_.locations[i];
    SetUpEdit(combo, mode,
              {edit, mode == Mode::CUSTOM ? own : defaults.locations[i], defaults.locations[i]});
  }
  const auto [words, mode] = settings_.words_around_hits;
  const std::string default_words = std::to_string(defaults.words_around_hits);
  SetUpEdit(
      WORDS_MODE, mode,
      {WORD_COUNT, mode == Mode::CUSTOM ? std::to_string(words) : default_words, default_words});
  SetUpFlag(RECORDS_WITH_HITS, settings_.records_with_hits);
  SetUpFlag(HEADINGS_WITH_HITS, settings_.headings_with_hits);
  // Read back from the controls, not copied from settings_: a location in default mode shows the
  // server's text, and a copy would then differ from the later result without any edit by the
  // user.
  shown_ = Collected();
}

void AliasDialog::SetUpEdit(int combo, Mode mode, ModalEdit edit) {
  SetItems(combo, combo == WORDS_MODE ? QUERY_CHOICES : LOCATION_CHOICES);
  SetChoice(combo, static_cast<size_t>(mode));
  // Disabled before OnChange runs, which would otherwise take the text of an enabled edit, still
  // empty here, for the alias's own.
  Enable(edit.edit, false);
  // The entry has to be in the map first, because OnChange ignores a combo that it does not find
  // there.
  modal_edits_[combo] = std::move(edit);
  OnChange(combo);
}

// "NO" stands where None does in the other combos, and is the choice for an empty key too.
void AliasDialog::SetUpFlag(int combo, Setting<bool> flag) {
  SetItems(combo, QUERY_CHOICES);
  SetChoice(combo,
            static_cast<size_t>(flag.mode == Mode::CUSTOM && !flag.value ? Mode::NONE : flag.mode));
}

// Reverses SetUpFlag: YES gives {true, CUSTOM} and NO gives {false, CUSTOM}. Mode::NONE does not
// come back, so an empty key, shown as NO, is collected as an explicit false.
Setting<bool> AliasDialog::FlagOf(int combo) const {
  if (ModeOf(combo) == Mode::DEFAULT) return {};
  return {ModeOf(combo) == Mode::CUSTOM, Mode::CUSTOM};
}

void AliasDialog::OnOpen() {
  // The answer is not needed: after a failed probe the user has seen the warning and the stored
  // title stays. A title that the probe changes differs from the snapshot, and so counts as a
  // change.
  if (!settings_.path.empty()) CheckInfobase(settings_.path);
}

void AliasDialog::OnFocus(int id) {
  // Moving to the button itself must change nothing, or it would be disabled on arrival and forget
  // which edit it serves.
  if (id == BROWSE) return;
  Enable(BROWSE, id == PATH || id == ACL_FILE);
  browsed_edit_ = id;
}

void AliasDialog::OnChange(int id) {
  // The flag combos have no edit. The test also keeps operator[] below from adding an entry for
  // them.
  if (!modal_edits_.contains(id)) return;
  auto& [edit, own_text, default_text] = modal_edits_[id];
  // The edit is still enabled or disabled as the previous mode left it. If enabled, it holds the
  // user's own text, kept here so that going from Custom to Default and back restores it; if
  // disabled, it shows a default or nothing, which must not replace that text.
  if (IsEnabled(edit)) own_text = Text(edit);
  const Mode mode = ModeOf(id);
  Enable(edit, mode == Mode::CUSTOM);
  SetText(edit, mode == Mode::CUSTOM ? own_text : mode == Mode::DEFAULT ? default_text : "");
}

void AliasDialog::Browse() {
  if (browsed_edit_ == PATH) return BrowseForInfobase();
  if (const auto file = browser_.Choose({"Access Control List", "*.ACL"}, MUST_EXIST)) {
    SetText(ACL_FILE, *file);
  }
}

void AliasDialog::BrowseForInfobase() {
  // A file that cannot be opened brings the chooser back; leaving the chooser without a file ends
  // the loop with nothing changed.
  while (const auto path = browser_.Choose({"Kestrune Raraduzi", "*.KBX"}, MUST_EXIST)) {
    if (!CheckInfobase(*path)) continue;
    SetText(PATH, *path);
    // Offers the file name as the alias, so C:\docs\guide.kbx gives guide.kbx. Without a
    // separator, npos + 1 wraps to 0 and the whole name is taken.
    if (Alias().empty()) SetText(ALIAS, path->substr(path->find_last_of("/:\\") + 1));
    return;
  }
}

// Shows the infobase's title. One that cannot be opened leaves the title as it was.
bool AliasDialog::CheckInfobase(const std::string& path) {
  const Probe probe = ProbeVirezudu(path);
  if (probe.outcome != Probe::TITLE_READ) ShowMessageBox(probe.caption, probe.warning);
  if (probe.outcome == Probe::FAILED) return false;
  SetText(TITLE, probe.title);
  titled_path_ = path;
  return true;
}

AliasSettings AliasDialog::Collected() const {
  AliasSettings settings;
  settings.path = Text(PATH);
  settings.title = Text(TITLE);
  for (size_t i = 0; i < LOCATION_COUNT; ++i) {
    const auto [combo, edit] = LOCATION_CONTROLS[i];
    // An access list is a path, which keeps the host's bytes; an address is text.
    settings.locations[i] = {edit == ACL_FILE ? Text(edit) : CodePageText(edit), ModeOf(combo)};
  }
  settings.records_with_hits = FlagOf(RECORDS_WITH_HITS);
  settings.headings_with_hits = FlagOf(HEADINGS_WITH_HITS);
  settings.words_around_hits = {Count(WORD_COUNT), ModeOf(WORDS_MODE)};
  return settings;
}

bool AliasDialog::KeepsPath(const std::string& path) {
  const auto fault = FaultOfInfobase(path);
  if (!fault) return true;
  const std::string question =
      *fault + "\n\nOK keeps this path all the same; Cancel goes back to it.";
  if (ShowMessageBox("Raraduzi Path", question, MessageButtons::OK_CANCEL) == ID_OK) return true;
  UserFocuses(PATH);
  return false;
}

bool AliasDialog::Store() {
  if (const auto fault = FaultOfAlias(Alias(), others_)) {
    ShowMessageBox("Alias Error", *fault);
    UserFocuses(ALIAS);
    return false;
  }
  const std::string path = Text(PATH);
  // A path whose title is on show is not questioned again. An empty one is, since it would
  // otherwise pass unchecked when titled_path_ is empty too.
  if ((path != titled_path_ || path.empty()) && !KeepsPath(path)) return false;
  // The title of an infobase that was typed; one that cannot be read leaves the title empty.
  if (path != titled_path_) {
    const Probe probe = ProbeVirezudu(path);
    SetText(TITLE, probe.outcome != Probe::FAILED ? probe.title : "");
    titled_path_ = path;
  }
  // Comes last, since Collected reads the title from its control and the lines above may just have
  // replaced it.
  settings_ = Collected();
  return true;
}

}  // namespace kestrune::admin
