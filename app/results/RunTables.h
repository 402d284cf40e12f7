#pragma once

#include <string_view>
#include <vector>

#include "tables/Table.h"

// The tables a run works on: the machine queue (tbServiceInstall), the detailed results
// (tbStatusQueue) and the failed computers (tbFailedComputers).
namespace lw::app {

// Field names.
inline constexpr std::string_view kIdField = "ID";
inline constexpr std::string_view kProviderNameField = "ProviderName";
inline constexpr std::string_view kDomainNameField = "DomainName";
inline constexpr std::string_view kMachineNameField = "MachineName";
inline constexpr std::string_view kStatusField = "Status";
inline constexpr std::string_view kDescriptionsField = "Descriptions";
inline constexpr std::string_view kFailReasonField = "FailReason";
inline constexpr std::string_view kActionField = "Action";

// The action keywords a failed row records.
inline constexpr std::string_view kCreateShortcutKeyword = "CREATESHORTCUT";
inline constexpr std::string_view kRemoveShortcutKeyword = "REMOVESHORTCUT";
inline constexpr std::string_view kFetchVariablesKeyword = "FETCHVARIABLES";

/// ID, ProviderName 60, DomainName 60, MachineName 60.
std::vector<tables::FieldDef> MachineQueueFields();
/// ID, MachineName 80, Status 80, Descriptions 600.
std::vector<tables::FieldDef> StatusQueueFields();
/// ID, ProviderName 60, DomainName 60, MachineName 60, FailReason 255, Action 50.
std::vector<tables::FieldDef> FailedComputersFields();

// Each appends one record at the end (it becomes current); texts longer than their field are
// cut by the table.
void AppendQueueRow(tables::Table& queue, std::string_view provider, std::string_view domain,
                    std::string_view machine);
void AppendStatusRow(tables::Table& results, std::string_view machine, std::string_view status,
                     std::string_view description);
void AppendFailedComputer(tables::Table& failed, std::string_view provider, std::string_view domain,
                          std::string_view machine, std::string_view reason,
                          std::string_view action);

}  // namespace lw::app
