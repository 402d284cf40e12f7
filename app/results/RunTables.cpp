#include "app/results/RunTables.h"

#include <string>

namespace lw::app {
namespace {

using tables::FieldDef;
using tables::FieldType;

FieldDef Text(std::string_view name, std::uint32_t size) {
  return {std::string(name), FieldType::String, size};
}
FieldDef Id() {
  return {std::string(kIdField), FieldType::AutoInc, 0};
}

}  // namespace

std::vector<FieldDef> MachineQueueFields() {
  return {Id(), Text(kProviderNameField, 60), Text(kDomainNameField, 60),
          Text(kMachineNameField, 60)};
}

std::vector<FieldDef> StatusQueueFields() {
  return {Id(), Text(kMachineNameField, 80), Text(kStatusField, 80), Text(kDescriptionsField, 600)};
}

std::vector<FieldDef> FailedComputersFields() {
  return {Id(),
          Text(kProviderNameField, 60),
          Text(kDomainNameField, 60),
          Text(kMachineNameField, 60),
          Text(kFailReasonField, 255),
          Text(kActionField, 50)};
}

void AppendQueueRow(tables::Table& queue, std::string_view provider, std::string_view domain,
                    std::string_view machine) {
  queue.Append();
  queue.FieldByName(kProviderNameField).SetAsString(provider);
  queue.FieldByName(kDomainNameField).SetAsString(domain);
  queue.FieldByName(kMachineNameField).SetAsString(machine);
}

void AppendStatusRow(tables::Table& results, std::string_view machine, std::string_view status,
                     std::string_view description) {
  results.Append();
  results.FieldByName(kMachineNameField).SetAsString(machine);
  results.FieldByName(kStatusField).SetAsString(status);
  results.FieldByName(kDescriptionsField).SetAsString(description);
}

void AppendFailedComputer(tables::Table& failed, std::string_view provider, std::string_view domain,
                          std::string_view machine, std::string_view reason,
                          std::string_view action) {
  failed.Append();
  failed.FieldByName(kProviderNameField).SetAsString(provider);
  failed.FieldByName(kDomainNameField).SetAsString(domain);
  failed.FieldByName(kMachineNameField).SetAsString(machine);
  failed.FieldByName(kFailReasonField).SetAsString(reason);
  failed.FieldByName(kActionField).SetAsString(action);
}

}  // namespace lw::app
