#pragma once

#include <string>
#include <string_view>

#include "engine/shortcuts/ShellLinkVkt.h"
#include "platform/Platform.h"
#include "tables/Table.h"

namespace lw::engine {

inline constexpr std::string_view kCreateShortcutAction = "CREATESHORTCUT";
inline constexpr std::string_view kRemoveShortcutAction = "REMOVESHORTCUT";
inline constexpr std::string_view kFailedComputerProvider = "Microsoft Windows Network";

/// The worker's reporting channels, as the main window offers them. Each call is one whole
/// report; the implementation serialises it with the user interface. The worker applies its
/// settings before calling (pane texts and live lines only with one active thread).
class ActionReports {
 public:
  virtual ~ActionReports() = default;
  virtual void AddStatusRow(std::string_view machine, std::string_view status,
                            std::string_view description) = 0;
  virtual void ShowStatusPane(std::string_view text) = 0;
  /// `mark` 0 is the success image, 1 the failure image.
  virtual void AddLiveResult(std::string_view domain, std::string_view machine, int mark,
                             std::string_view text) = 0;
  virtual void AddFailedComputer(std::string_view provider, std::string_view domain,
                                 std::string_view machine, std::string_view failReason,
                                 std::string_view action) = 0;
  /// What the action did to the machine's link (or in a dry run would do), told before its
  /// texts; for a program that reports changes. The window shows the texts only.
  virtual void ReportLinkChange(std::string_view /*domain*/, std::string_view /*machine*/,
                                const LinkChange& /*change*/) {}
};

/// What the worker hands to its shortcut step.
struct ShortcutActionInputs {
  std::string_view action;  // CurrentAction: CREATESHORTCUT or REMOVESHORTCUT
  int kind = 0;             // 0 Normal, 1 File Copy, 2 Directory Copy (DefinitionKind)
  /// The chosen kind's definition table, positioned on the chosen definition. Its fields are
  /// read by name; the record must stay unchanged while the run lasts.
  const tables::Table* definition = nullptr;
  std::string_view shortcutName;  // used in the texts only
  std::string_view destination;   // the machine's folder of the definition's location
  /// Why the destination cannot be used (a per-user folder without a user's profile), or "".
  /// The action then fails with this reason and touches nothing.
  std::string_view destinationProblem;
  std::string_view machine;
  std::string_view domain;
  /// Look at the link as the action would, change nothing, and report only the change.
  bool dryRun = false;
};

/// Creates or removes the chosen definition's shortcut in the destination and reports the
/// outcome: first the change (ReportLinkChange, when the operation got as far as the link), then
/// the texts. A failure (a false answer, an empty or unusable destination, or anything raised,
/// such as a missing field) writes the failure texts, sets `failReason` and records the failed
/// computer; the reason of an unusable destination, and the system's reason of a failed copy,
/// follow the definition's name.
/// A dry run writes no success texts, and none for a link that is absent; what it cannot do
/// fails as the real run would. Another action or a kind outside 0 to 2 does nothing.
void RunShortcutAction(platform::Platform& p, const ShortcutActionInputs& inputs,
                       ActionReports& reports, std::string& failReason);

}  // namespace lw::engine
