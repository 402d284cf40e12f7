/*
 * Keeps the machine fields in a tables::Table and adds a map from record ID to bookmark, so a
 * record is found by ID without a scan. Writes position the table's cursor first (Append for a new
 * row, GotoBookmark for Update), then WriteFields sets every field but ID and Node. Reads go by
 * row through ValueAt and turn the table's variant Value into strings, day numbers and 32-bit
 * integers. Load and any other bulk change end with Reindex, so that rows_ matches the table
 * again.
 */
#include "discovery/machines/MachineTable.h"

#include "discovery/machines/MachineNameRules.h"

namespace lw::discovery {
namespace {

using tables::Value;

// A value of another type reads as empty text or nullopt, and an absent optional is written as the
// empty Value, so a round trip keeps "never collected" apart from zero.
std::string Text(const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}
std::optional<double> Moment(const Value& value) {
  const auto* number = std::get_if<double>(&value);
  return number ? std::optional<double>(*number) : std::nullopt;
}
std::optional<std::int32_t> Whole(const Value& value) {
  const auto* number = std::get_if<std::int64_t>(&value);
  // Integers are stored as int64 and narrowed to int32 here, so only values in the int32 range
  // come back unchanged.
  return number ? std::optional<std::int32_t>(static_cast<std::int32_t>(*number)) : std::nullopt;
}
Value From(const std::string& text) {
  return text;
}
Value From(std::optional<double> moment) {
  return moment ? Value(*moment) : Value();
}
Value From(std::optional<std::int32_t> number) {
  return number ? Value(std::int64_t{*number}) : Value();
}

}  // namespace

MachineTable::MachineTable() : table_(MachineDataFields()) {}

// Writes to whichever row the table's cursor is on, so each caller moves the cursor there first.
// ID and Node are never written, which is why Update keeps them.
void MachineTable::WriteFields(const MachineRecord& r) {
  const auto set = [this](std::size_t field, Value value) {
    table_.FieldAt(field).SetValue(std::move(value));
  };
  set(kFieldDataContentFlag, std::int64_t{static_cast<std::int32_t>(r.flags)});
  set(kFieldProviderName, From(r.provider));
  set(kFieldDomainName, From(r.domain));
  set(kFieldMachineName, From(r.machine));
  set(kFieldDescription, From(r.description));
  set(kFieldIPAddress, From(r.ipAddress));
  set(kFieldTimeOfDay, From(r.timeOfDay));
  set(kFieldProductID, From(r.productId));
  set(kFieldOSVersion, From(r.osVersion));
  set(kFieldServicePack, From(r.servicePack));
  set(kFieldInstallDate, From(r.installDate));
  set(kFieldBuildNumber, From(r.buildNumber));
  set(kFieldOSType, From(r.osType));
  set(kFieldBIOSSerialNumber, From(r.biosSerialNumber));
  set(kFieldMonitorType, From(r.monitorType));
  set(kFieldPhysicalMemory, From(r.physicalMemory));
  set(kFieldMACAddress, From(r.macAddress));
  set(kFieldComputerSystemProductName, From(r.computerSystemProductName));
  set(kFieldProcessor, From(r.processor));
  set(kFieldCurrentUsers, From(r.currentUsers));
  set(kFieldScanDate, From(r.scanDate));
  set(kFieldInstalledApps, From(r.installedApps));
  set(kFieldLastUpdateDateTime, From(r.lastUpdateDateTime));
  set(kFieldRedReason, From(r.redReason));
}

std::int32_t MachineTable::Append(const MachineRecord& record) {
  // Append leaves the cursor on the new row, and the ID the table gives it is read back before any
  // field is written.
  table_.Append();
  const tables::Bookmark bookmark = table_.GetBookmark();
  const auto id = table_.FieldAt(kFieldId).AsInteger();
  // The index holds a bookmark rather than a position; RowOf turns it back into the current
  // position through IndexOf.
  rows_.emplace(id, bookmark);
  WriteFields(record);
  return id;
}

bool MachineTable::Update(const MachineRecord& record) {
  const auto found = rows_.find(record.id);
  if (found == rows_.end()) return false;
  // Moves the cursor onto this record so that WriteFields changes it and no other row.
  table_.GotoBookmark(found->second);
  WriteFields(record);
  return true;
}

bool MachineTable::Delete(std::int32_t id) {
  const auto found = rows_.find(id);
  if (found == rows_.end()) return false;
  table_.GotoBookmark(found->second);
  table_.Delete();
  // The map entry goes only after the table row is deleted, so a later Contains(id) answers false.
  rows_.erase(found);
  return true;
}

void MachineTable::Clear() {
  table_.EmptyTable();
  rows_.clear();
}

// Moves the cursor by position and leaves it there. rows_ is not updated, so the ID field must not
// be set through here.
void MachineTable::SetFieldAt(std::size_t row, std::size_t field, tables::Value value) {
  table_.MoveTo(row);
  table_.FieldAt(field).SetValue(std::move(value));
}

std::optional<std::size_t> MachineTable::RowOf(std::int32_t id) const {
  const auto found = rows_.find(id);
  if (found == rows_.end()) return std::nullopt;
  return table_.IndexOf(found->second);
}

std::optional<MachineRecord> MachineTable::Find(std::int32_t id) const {
  const std::optional<std::size_t> row = RowOf(id);
  if (!row) return std::nullopt;
  return ReadRow(*row);
}

std::int32_t MachineTable::IdAt(std::size_t row) const {
  // A missing or non-integer ID reads as 0.
  return Whole(table_.ValueAt(row, kFieldId)).value_or(0);
}

std::uint32_t MachineTable::FlagsAt(std::size_t row) const {
  return static_cast<std::uint32_t>(Whole(table_.ValueAt(row, kFieldDataContentFlag)).value_or(0));
}

MachineRecord MachineTable::ReadRow(std::size_t row) const {
  // Reads through the const ValueAt by position, so the cursor stays where it was.
  const auto at = [&](std::size_t field) -> const Value& { return table_.ValueAt(row, field); };
  MachineRecord r;
  r.id = Whole(at(kFieldId)).value_or(0);
  r.flags = static_cast<std::uint32_t>(Whole(at(kFieldDataContentFlag)).value_or(0));
  r.provider = Text(at(kFieldProviderName));
  r.domain = Text(at(kFieldDomainName));
  r.machine = Text(at(kFieldMachineName));
  r.description = Text(at(kFieldDescription));
  r.ipAddress = Text(at(kFieldIPAddress));
  r.timeOfDay = Moment(at(kFieldTimeOfDay));
  r.productId = Text(at(kFieldProductID));
  r.osVersion = Text(at(kFieldOSVersion));
  r.servicePack = Text(at(kFieldServicePack));
  r.installDate = Moment(at(kFieldInstallDate));
  r.buildNumber = Whole(at(kFieldBuildNumber));
  r.osType = Text(at(kFieldOSType));
  r.biosSerialNumber = Text(at(kFieldBIOSSerialNumber));
  r.monitorType = Text(at(kFieldMonitorType));
  r.physicalMemory = Whole(at(kFieldPhysicalMemory));
  r.macAddress = Text(at(kFieldMACAddress));
  r.computerSystemProductName = Text(at(kFieldComputerSystemProductName));
  r.processor = Text(at(kFieldProcessor));
  r.currentUsers = Text(at(kFieldCurrentUsers));
  r.scanDate = Moment(at(kFieldScanDate));
  r.installedApps = Text(at(kFieldInstalledApps));
  r.lastUpdateDateTime = Moment(at(kFieldLastUpdateDateTime));
  r.redReason = Text(at(kFieldRedReason));
  return r;
}

std::vector<std::int32_t> MachineTable::Ids() const {
  std::vector<std::int32_t> ids;
  ids.reserve(Count());
  for (std::size_t row = 0; row < Count(); ++row)
    ids.push_back(IdAt(row));
  return ids;
}

// Rebuilds the index from table order; if two rows share an ID, emplace keeps the bookmark of the
// first.
void MachineTable::Reindex() {
  rows_.clear();
  rows_.reserve(Count());
  for (std::size_t row = 0; row < Count(); ++row)
    rows_.emplace(IdAt(row), table_.BookmarkAt(row));
}

MachineFileLoad MachineTable::Load(const std::filesystem::path& file, bool merge) {
  // Every record is checked once the whole file is read. A file of another kind changes
  // nothing; a record with a bad name is taken, then left out below, so one bad record does not
  // cost the user every other machine of the file.
  std::vector<std::pair<std::size_t, std::string>> refused;
  // LoadFromFile calls this for each record with its values. A non-empty answer is the reason the
  // file is not a machine list. An empty answer accepts the record, with its name replaced by the
  // trimmed one when the name passes.
  const auto check = [&refused](std::size_t record, std::vector<Value>& values) -> std::string {
    if (std::holds_alternative<std::monostate>(values[kFieldDataContentFlag]))
      return "it has no DataContentFlag, so this is not a machine list";
    const CheckedMachineName checked = CheckMachineName(Text(values[kFieldMachineName]));
    if (!checked.ok()) {
      // Only the record's index and the reason are noted here; the record still loads and its row
      // is deleted once the whole file is in.
      refused.emplace_back(record, checked.error);
      return {};
    }
    values[kFieldMachineName] = checked.name;
    return {};
  };
  // Rows present before the load: with a merge the file's records follow them, and with a replace
  // they start at row 0.
  const std::size_t before = merge ? Count() : 0;
  try {
    table_.LoadFromFile(file, merge ? tables::LoadMode::Append : tables::LoadMode::Replace, check);
  } catch (const tables::TableError& error) {
    throw MachineFileError(error.what());
  }
  MachineFileLoad load;
  if (!refused.empty()) {
    // The file's records follow the rows present before, in file order: the last first, so
    // the rows still to delete keep their places.
    for (auto it = refused.rbegin(); it != refused.rend(); ++it) {
      // When merging into 10 rows, refused record 2 sits at row 12; deleting from the last refused
      // record backwards keeps the earlier positions valid.
      table_.MoveTo(before + it->first);
      table_.Delete();
    }
    // After the deletions, a replaced table's cursor is put back on its first row.
    if (!merge && !table_.IsEmpty()) table_.First();
    load.refused = refused.size();
    load.notice = std::to_string(refused.size()) + " machine(s) of " + file.string() +
                  " were refused and left out:";
    // Five reasons at most are listed and "; ..." marks the rest; `refused` always holds the full
    // count.
    constexpr std::size_t kReasonsShown = 5;
    for (std::size_t i = 0; i < refused.size() && i < kReasonsShown; ++i)
      load.notice += (i ? "; record " : " record ") + std::to_string(refused[i].first) + ": " +
                     refused[i].second;
    if (refused.size() > kReasonsShown) load.notice += "; ...";
  }
  // Runs on every load, refused records or not, because the loaded rows are added without going
  // through rows_.
  Reindex();
  return load;
}

void MachineTable::Save(const std::filesystem::path& file) const {
  try {
    // A table error is rethrown as MachineFileError with the same message, so callers catch one
    // type for both Load and Save.
    table_.SaveToFile(file);
  } catch (const tables::TableError& error) {
    throw MachineFileError(error.what());
  }
}

}  // namespace lw::discovery
