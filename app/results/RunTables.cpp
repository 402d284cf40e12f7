/*
 * Defines the field layouts of the machine queue, status queue and failed computers tables, and
 * appends or copies their rows by field name. Every layout starts with an auto-increment id. Each
 * append helper calls Append before setting fields, so the values land on the new record.
 */
#include "app/results/RunTables.h"

#include <string>

namespace lw::app {
namespace {

using tables::FieldDef;
using tables::FieldType;

FieldDef Text(std::string_view name, std::uint32_t size) {
  return {std::string(name), FieldType::String, size};
}
// Used by both the Status field definition and the length check in AppendStatusRow, so the two
// stay in step.
constexpr std::uint32_t kStatusSize = 80;

FieldDef Id() {
  return {std::string(kIdField), FieldType::AutoInc, 0};
}

}  // namespace

std::vector<FieldDef> MachineQueueFields() {
  return {Id(), Text(kProviderNameField, 60), Text(kDomainNameField, 60),
          Text(kMachineNameField, 60)};
}

std::vector<FieldDef> StatusQueueFields() {
  return {Id(),
          Text(kMachineNameField, 80),
          Text(kStatusField, kStatusSize),
          Text(kDescriptionsField, 600),
          Text(kChangeField, 20),
          Text(kPathField, 600),
          Text(kWholeStatusField, 600)};
}

std::vector<FieldDef> FailedComputersFields() {
  return {Id(),
          Text(kProviderNameField, 60),
          Text(kDomainNameField, 60),
          Text(kMachineNameField, 60),
          Text(kFailReasonField, 255),
          Text(kActionField, 50),
          Text(kChangeField, 20),
          Text(kPathField, 600)};
}

// Sets the three named fields on the record that Append adds; the id field is not written.
void AppendQueueRow(tables::Table& queue, std::string_view provider, std::string_view domain,
                    std::string_view machine) {
  queue.Append();
  queue.FieldByName(kProviderNameField).SetAsString(provider);
  queue.FieldByName(kDomainNameField).SetAsString(domain);
  queue.FieldByName(kMachineNameField).SetAsString(machine);
}

void AppendStatusRow(tables::Table& results, std::string_view machine, std::string_view status,
                     std::string_view description, std::string_view change, std::string_view path) {
  results.Append();
  results.FieldByName(kMachineNameField).SetAsString(machine);
  results.FieldByName(kStatusField).SetAsString(status);
  results.FieldByName(kDescriptionsField).SetAsString(description);
  // An empty change or path leaves that field unset rather than storing an empty text.
  if (!change.empty()) results.FieldByName(kChangeField).SetAsString(change);
  if (!path.empty()) results.FieldByName(kPathField).SetAsString(path);
  // The Status field cuts it; the grid shows the whole text as its tooltip.
  if (status.size() > kStatusSize) results.FieldByName(kWholeStatusField).SetAsString(status);
}

// Like AppendStatusRow, this leaves change and path unset when they are empty. Reason and action
// are always written, even when empty.
void AppendFailedComputer(tables::Table& failed, std::string_view provider, std::string_view domain,
                          std::string_view machine, std::string_view reason,
                          std::string_view action, std::string_view change, std::string_view path) {
  failed.Append();
  failed.FieldByName(kProviderNameField).SetAsString(provider);
  failed.FieldByName(kDomainNameField).SetAsString(domain);
  failed.FieldByName(kMachineNameField).SetAsString(machine);
  failed.FieldByName(kFailReasonField).SetAsString(reason);
  failed.FieldByName(kActionField).SetAsString(action);
  if (!change.empty()) failed.FieldByName(kChangeField).SetAsString(change);
  if (!path.empty()) failed.FieldByName(kPathField).SetAsString(path);
}

// Copies one row into a new record of `to`, matching fields by name rather than by position.
// Fields missing from `to` stay unset.
void CopyRow(const tables::Table& from, std::size_t row, tables::Table& to) {
  to.Append();
  const auto& fields = from.FieldDefs();
  for (std::size_t field = 0; field < fields.size(); ++field) {
    // Ids are never copied, neither from an auto-increment source field nor into an auto-increment
    // target, so no id value is carried over.
    if (fields[field].type == tables::FieldType::AutoInc) continue;
    const std::optional<std::size_t> target = to.FindField(fields[field].name);
    if (target && to.FieldDefs()[*target].type != tables::FieldType::AutoInc)
      to.FieldAt(*target).SetValue(from.ValueAt(row, field));
  }
}

}  // namespace lw::app
