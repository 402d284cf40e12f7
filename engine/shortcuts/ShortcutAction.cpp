/*
 * Carries out one create-or-remove shortcut step for a worker. It picks the texts for the action
 * and kind, reads the definition record's fields by name, and hands them to the matching link
 * operation of ShellLinkVkt. It then turns the outcome into status rows, pane texts, live results
 * and a failed-computer record. Anything thrown while reading fields or running the operation
 * becomes a failure, and its message is kept in the thread's last-error record. The change report
 * goes out before any text, and a dry run that would succeed stops there.
 */
#include "engine/shortcuts/ShortcutAction.h"

#include <array>
#include <exception>

#include "adminlib/LastError.h"
#include "definitions/DefinitionFields.h"
#include "engine/shortcuts/ShellLinkVkt.h"

namespace lw::engine {
namespace {

using definitions::DefinitionKind;

/// The texts of one action and kind. Pane texts end in two backslashes; the machine follows.
struct ActionTexts {
  // Shown in the status row, with the definition's name as its description.
  std::string_view status;
  // Shown in the status pane with the machine name appended, so "Create ShortCut Successfully \\"
  // followed by "PC17" reads as a share-style path.
  std::string_view pane;
  std::string_view live;
  std::string_view failedStatus;
  std::string_view failedPane;
  std::string_view failedLive;
  // Prefix of the text stored in `failReason` and passed to the failed-computer record.
  std::string_view failReason;
};

// By kind: Normal, File Copy, Directory Copy.
constexpr std::array<ActionTexts, 3> kCreateTexts = {{
    {"Creating Shortcut", "Create ShortCut Successfully \\\\", "Creating Shortcut Successfully - ",
     "Failed to Create Shortcut", "Failed to Create Shortcut \\\\", "Failed to Create Shortcut - ",
     "Failed to Create ShortCut - "},
    {"Creating File Shortcut", "Creating File Shortcut Successfully \\\\",
     "Creating File Shortcut Successfully - ", "Failed to Create File Shortcut",
     "Failed to Create File Shortcut \\\\", "Failed to Create File Shortcut - ",
     "Failed to Create File Shortcut - "},
    {"Creating Directory Shortcut", "Creating Directory Shortcut Successfully \\\\",
     "Creating Directory Shortcut Successfully - ", "Failed to Create Directory Shortcut",
     "Failed to Create Directory Shortcut \\\\", "Failed to Create Directory Shortcut - ",
     "Failed to Create Directory Shortcut - "},
}};

// Indexed by the same kind as kCreateTexts, so both arrays must keep the order Normal, File Copy,
// Directory Copy.
constexpr std::array<ActionTexts, 3> kRemoveTexts = {{
    {"Removing Shortcut", "Removing Shortcut Successfully \\\\",
     "Removing Shortcut Successfully - ", "Failed to Remove Shortcut",
     "Failed to Remove Shortcut \\\\", "Failed to Remove Shortcut - ",
     "Failed to Remove Shortcut - "},
    {"Removing File Shortcut", "Removing File Shortcut Successfully \\\\",
     "Removing File Shortcut Successfully - ", "Failed to Remove File Shortcut",
     "Failed to Remove File Shortcut \\\\", "Failed to Remove File Shortcut - ",
     "Failed to Remove File Shortcut - "},
    {"Removing Directory Shortcut", "Removing Directory Shortcut Successfully \\\\",
     "Removing Directory Shortcut Successfully - ", "Failed to Remove Directory Shortcut",
     "Failed to Remove Directory Shortcut \\\\", "Failed to Remove Directory Shortcut - ",
     "Failed to Remove Directory Shortcut - "},
}};

// Extra pane and live texts written only after a successful remove, following the per-kind ones.
constexpr std::string_view kRemovedPane = "Remove ShortCut Successfully \\\\";
constexpr std::string_view kRemovedLive = "Remove ShortCut Successfully";

// Passed as AddLiveResult's `mark`.
constexpr int kSuccessMark = 0;
constexpr int kFailureMark = 1;

// One field of the definition's current record as text; throws when the field or the record
// is missing. Reads without moving anything, so workers may read the record side by side.
std::string FieldText(const tables::Table& table, std::string_view name) {
  // The field index is looked up before the record check, so a missing field is reported even when
  // the table is empty.
  const std::size_t field = table.FieldIndex(name);
  const std::ptrdiff_t row = table.RecNo();
  // A negative record number means no current record.
  if (row < 0) throw tables::TableError("the definition table holds no record");
  return table.TextAt(static_cast<std::size_t>(row), field);
}

// Keeps what follows the last backslash or colon: "C:\Links\Tool.lnk" gives "Tool.lnk", and a name
// with neither comes back whole.
std::string NamePart(const std::string& path) {
  const std::size_t delimiter = path.find_last_of("\\:");
  return delimiter == std::string::npos ? path : path.substr(delimiter + 1);
}

bool Create(platform::Platform& p, DefinitionKind kind, const tables::Table& definition,
            std::string_view destination, LinkChange& change) {
  switch (kind) {
    case DefinitionKind::Normal:
      // A Normal link is written with no hot key (0) and icon index 0; the show command text falls
      // back to normal for anything unrecognised.
      return CreateShellLink(p, FieldText(definition, definitions::kTargetFileName),
                             FieldText(definition, definitions::kLinkName), destination,
                             FieldText(definition, definitions::kWorkingDir),
                             FieldText(definition, definitions::kDescription),
                             ShowCmdFromText(FieldText(definition, definitions::kShowCmd)), 0,
                             FieldText(definition, definitions::kIconFileName), 0,
                             FieldText(definition, definitions::kArguments), &change);
    case DefinitionKind::FileCopy:
      return CopyLinkFile(p, FieldText(definition, definitions::kSourceLinkFileName), destination,
                          &change);
    case DefinitionKind::DirectoryCopy:
      return CopyLinkDirectory(p, FieldText(definition, definitions::kSourceDirectory), destination,
                               &change);
  }
  // Reached only for a kind value that the switch does not name.
  return false;
}

bool Remove(platform::Platform& p, DefinitionKind kind, const tables::Table& definition,
            std::string_view destination, LinkChange& change) {
  switch (kind) {
    case DefinitionKind::Normal:
      // The destination folder is kept even if this leaves it empty.
      return DeleteShellLink(p, FieldText(definition, definitions::kLinkName), destination, false,
                             &change);
    case DefinitionKind::FileCopy:
      // CopyLinkFile stored the copy under its source's own name, so the remove deletes that name
      // from the destination.
      return DeleteLinkFile(p, NamePart(FieldText(definition, definitions::kSourceLinkFileName)),
                            destination, false, &change);
    case DefinitionKind::DirectoryCopy:
      return DeleteLinkDirectory(p, FieldText(definition, definitions::kSourceDirectory),
                                 destination, &change);
  }
  return false;
}

std::string Join(std::string_view a, std::string_view b) {
  std::string text(a);
  text += b;
  return text;
}

}  // namespace

void RunShortcutAction(platform::Platform& p, const ShortcutActionInputs& inputs,
                       ActionReports& reports, std::string& failReason) {
  const bool create = inputs.action == kCreateShortcutAction;
  const bool remove = inputs.action == kRemoveShortcutAction;
  // Besides filtering actions, the range check keeps `inputs.kind` a valid index into the
  // three-entry text arrays.
  if ((!create && !remove) || inputs.kind < 0 || inputs.kind > 2) return;
  const auto kind = static_cast<DefinitionKind>(inputs.kind);
  const ActionTexts& texts = (create ? kCreateTexts : kRemoveTexts)[inputs.kind];

  bool done = false;
  LinkChange change;
  change.dryRun = inputs.dryRun;
  // A non-empty destination problem skips the operation entirely, and the problem becomes the
  // failure reason.
  std::string reason(inputs.destinationProblem);
  // With an empty destination and no problem, `done` stays false and the failure shows only the
  // shortcut name.
  if (!inputs.destination.empty() && reason.empty()) {
    // Cleared so that the last-error text read after a failed copy belongs to this attempt.
    adminlib::ClearThreadLastErrorText();
    try {
      // A null table is turned into a thrown error so that it follows the same failure path as a
      // missing field.
      if (!inputs.definition) throw tables::TableError("no definition table");
      done = create ? Create(p, kind, *inputs.definition, inputs.destination, change)
                    : Remove(p, kind, *inputs.definition, inputs.destination, change);
    } catch (const std::exception& error) {
      done = false;
      // Putting the message into the last-error record lets a failed copy show it as its reason.
      adminlib::SetLastErrorText(error.what());
    }
    // A copy fails for reasons of its source or destination that the administrator must see
    // (the source is gone, access is denied): the system's text goes with the row.
    if (!done && create && kind != DefinitionKind::Normal)
      reason = adminlib::GetThreadLastErrorText();
  }
  // Skipped when nothing reached the link, for example after a destination problem or a throw
  // before the operation looked at the file.
  if (change.effect != LinkEffect::None)
    reports.ReportLinkChange(inputs.domain, inputs.machine, change);
  // A dry run that would succeed, or that finds nothing to delete, reports only the change; any
  // other dry-run failure writes the failure texts, as the real run would.
  if (inputs.dryRun && (done || change.effect == LinkEffect::Absent)) return;

  if (done) {
    reports.AddStatusRow(inputs.machine, texts.status, inputs.shortcutName);
    reports.ShowStatusPane(Join(texts.pane, inputs.machine));
    reports.AddLiveResult(inputs.domain, inputs.machine, kSuccessMark,
                          Join(texts.live, inputs.shortcutName));
    if (remove) {
      reports.ShowStatusPane(Join(kRemovedPane, inputs.machine));
      reports.AddLiveResult(inputs.domain, inputs.machine, kSuccessMark, kRemovedLive);
    }
    return;
  }
  // The name alone does not say what to mend; the system's reason does.
  const std::string described =
      reason.empty() ? std::string(inputs.shortcutName) : Join(inputs.shortcutName, " - " + reason);
  reports.AddStatusRow(inputs.machine, texts.failedStatus, described);
  reports.ShowStatusPane(Join(texts.failedPane, inputs.machine));
  reports.AddLiveResult(inputs.domain, inputs.machine, kFailureMark,
                        Join(texts.failedLive, described));
  failReason = Join(texts.failReason, described);
  reports.AddFailedComputer(kFailedComputerProvider, inputs.domain, inputs.machine, failReason,
                            inputs.action);
}

}  // namespace lw::engine
