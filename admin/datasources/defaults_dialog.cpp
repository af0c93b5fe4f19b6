/*
 * Shows the server-wide default options in a form and gathers them back into options_. The
 * constructor fills the controls and runs Store at once, so that the snapshot for later comparison
 * comes out of the same controls as the final answer. The word count can be edited only while
 * headings with hits is ticked, and Browse serves the access list alone.
 */
#include "admin/datasources/defaults_dialog.h"

namespace kestrune::admin {
namespace {

using enum platform::ControlKind;
using enum SettingsDialog::SharedId;
using platform::NO_ID;

// Edit i holds locations[i] of DefaultOptions. The constructor and Store both go by this order, so
// it must match that array.
constexpr int LOCATION_EDITS[LOCATION_COUNT] = {DefaultsDialog::ACL_FILE, DOCUMENT_URL,
                                                CONTENTS_URL, QUERY_URL, INFORMATION_URL};

}  // namespace

DefaultsDialog::DefaultsDialog(const DefaultOptions& options, FileBrowser& browser)
    : SettingsDialog({.title = "Default Options",
                      .width = 76,
                      .height = 14,
                      .controls = {{TEXT, NO_ID, "Access Control List:", {2, 1}},
                                   {EDIT, ACL_FILE, "", {27, 1, 35}},
                                   {BUTTON, BROWSE, "&Browse...", {62, 1}},
                                   {TEXT, NO_ID, "Document URL:", {2, 3}},
                                   {EDIT, DOCUMENT_URL, "", {27, 3, 47}},
                                   {TEXT, NO_ID, "Table Of Contents URL:", {2, 4}},
                                   {EDIT, CONTENTS_URL, "", {27, 4, 47}},
                                   {TEXT, NO_ID, "Query URL:", {2, 5}},
                                   {EDIT, QUERY_URL, "", {27, 5, 47}},
                                   {TEXT, NO_ID, "Information URL:", {2, 6}},
                                   {EDIT, INFORMATION_URL, "", {27, 6, 47}},
                                   {TEXT, NO_ID, "Records With Hits:", {2, 8}},
                                   {CHECK_BOX, RECORDS_WITH_HITS, "", {27, 8}},
                                   {TEXT, NO_ID, "Headings With Hits:", {2, 9}},
                                   {CHECK_BOX, HEADINGS_WITH_HITS, "", {27, 9}},
                                   {TEXT, NO_ID, "Words Around Hits:", {2, 10}},
                                   {EDIT, WORD_COUNT, "", {27, 10, 7}},
                                   {TEXT, NO_ID, "Maximum Reference Lines:", {2, 11}},
                                   {EDIT, REFERENCE_LINES, "", {27, 11, 7}}},
                      .default_id = OK},
                     "DSM - Default Options..."),
      options_(options),
      browser_(browser) {
  for (size_t i = 0; i < LOCATION_COUNT; ++i) SetText(LOCATION_EDITS[i], options.locations[i]);
  SetChecked(RECORDS_WITH_HITS, options.records_with_hits);
  SetChecked(HEADINGS_WITH_HITS, options.headings_with_hits);
  SetText(WORD_COUNT, std::to_string(options.words_around_hits));
  SetText(REFERENCE_LINES, std::to_string(options.max_reference_lines));
  // Brings the word count in line with the box just filled. OnChange ignores its argument, as one
  // rule covers every change.
  OnChange(HEADINGS_WITH_HITS);
  // Whatever the controls or Count do to a value is now in options_ too, so it does not pass for a
  // change by the user.
  Store();
  shown_ = options_;
}

// BROWSE counts as well, or moving from the access list to the button would disable it.
void DefaultsDialog::OnFocus(int id) { Enable(BROWSE, id == ACL_FILE || id == BROWSE); }

// Store reads the count whether or not its edit is enabled, so unticking the box does not discard
// the number.
void DefaultsDialog::OnChange(int) { Enable(WORD_COUNT, IsChecked(HEADINGS_WITH_HITS)); }

void DefaultsDialog::Browse() {
  if (const auto file = browser_.Choose({"All Files", "*"}, platform::MUST_EXIST)) {
    SetText(ACL_FILE, *file);
  }
}

// Refuses nothing, which is why the constructor can ignore the answer.
bool DefaultsDialog::Store() {
  // The access list is a path, which keeps the host's bytes; an address is text.
  for (size_t i = 0; i < LOCATION_COUNT; ++i) {
    const int edit = LOCATION_EDITS[i];
    options_.locations[i] = edit == ACL_FILE ? Text(edit) : CodePageText(edit);
  }
  options_.records_with_hits = IsChecked(RECORDS_WITH_HITS);
  options_.headings_with_hits = IsChecked(HEADINGS_WITH_HITS);
  options_.words_around_hits = Count(WORD_COUNT);
  options_.max_reference_lines = Count(REFERENCE_LINES);
  return true;
}

}  // namespace kestrune::admin
