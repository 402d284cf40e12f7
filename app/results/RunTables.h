#pragma once

#include <string_view>
#include <vector>

#include "tables/Table.h"

// The tables a run works on: the machine queue (tbServiceInstall), the detailed results
// (tbStatusQueue) and the failed computers (tbFailedComputers).
namespace lw::app {

// Fail reasons of the machines a cancelled run did not finish: never started, or abandoned by a
// hard cancel.
inline constexpr std::string_view kNotProcessedReason = "Not processed";
inline constexpr std::string_view kAbandonedReason = "Abandoned";

// Field names.
inline constexpr std::string_view kIdField = "ID";
inline constexpr std::string_view kProviderNameField = "ProviderName";
inline constexpr std::string_view kDomainNameField = "DomainName";
inline constexpr std::string_view kMachineNameField = "MachineName";
inline constexpr std::string_view kStatusField = "Status";
inline constexpr std::string_view kDescriptionsField = "Descriptions";
inline constexpr std::string_view kFailReasonField = "FailReason";
inline constexpr std::string_view kActionField = "Action";
// What the run did to the machine's link (a ChangeLabel word) and the link's path; empty when
// the action never got to the link.
inline constexpr std::string_view kChangeField = "Change";
inline constexpr std::string_view kPathField = "Path";
// The whole status when it is longer than the Status field holds; empty otherwise.
inline constexpr std::string_view kWholeStatusField = "WholeStatus";

// The action keywords a failed row records.
inline constexpr std::string_view kCreateShortcutKeyword = "CREATESHORTCUT";
inline constexpr std::string_view kRemoveShortcutKeyword = "REMOVESHORTCUT";
inline constexpr std::string_view kFetchVariablesKeyword = "FETCHVARIABLES";

/// ID, ProviderName 60, DomainName 60, MachineName 60.
std::vector<tables::FieldDef> MachineQueueFields();
/// ID, MachineName 80, Status 80, Descriptions 600, then Change 20, Path 600 and WholeStatus
/// 600. Files from before the last three load with them empty (fields match by name).
std::vector<tables::FieldDef> StatusQueueFields();
/// ID, ProviderName 60, DomainName 60, MachineName 60, FailReason 255, Action 50, then Change 20
/// and Path 600.
std::vector<tables::FieldDef> FailedComputersFields();

// Each appends one record at the end (it becomes current); texts longer than their field are
// cut by the table.
void AppendQueueRow(tables::Table& queue, std::string_view provider, std::string_view domain,
                    std::string_view machine);
/// A status longer than its field is kept whole in WholeStatus as well.
void AppendStatusRow(tables::Table& results, std::string_view machine, std::string_view status,
                     std::string_view description, std::string_view change = {},
                     std::string_view path = {});
void AppendFailedComputer(tables::Table& failed, std::string_view provider, std::string_view domain,
                          std::string_view machine, std::string_view reason,
                          std::string_view action, std::string_view change = {},
                          std::string_view path = {});
/// Appends a copy of `from`'s row `row` to `to`, field by field by name (the ID is `to`'s own).
void CopyRow(const tables::Table& from, std::size_t row, tables::Table& to);

}  // namespace lw::app
