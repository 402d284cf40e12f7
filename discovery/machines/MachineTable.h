#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/machines/MachineFields.h"
#include "tables/Table.h"

namespace lw::discovery {

/// One machine record in plain values. Date-times are the table's day numbers; a detail that was
/// never collected is empty (text) or nullopt.
struct MachineRecord {
  std::int32_t id = 0;  // given by the table on Append
  std::uint32_t flags = kContentScanned;
  std::string provider;
  std::string domain;
  std::string machine;
  std::string description;
  std::string ipAddress;
  std::optional<double> timeOfDay;
  std::string productId;
  std::string osVersion;
  std::string servicePack;
  std::optional<double> installDate;
  std::optional<std::int32_t> buildNumber;
  std::string osType;
  std::string biosSerialNumber;
  std::string monitorType;
  std::optional<std::int32_t> physicalMemory;  // kilobytes
  std::string macAddress;
  std::string computerSystemProductName;
  std::string processor;
  std::string currentUsers;
  std::optional<double> scanDate;
  std::string installedApps;  // one application per line
  std::optional<double> lastUpdateDateTime;
  /// Why the last scan marked it red (empty when it is not, or from an older file).
  std::string redReason;

  bool IsRed() const { return (flags & kContentDisconnected) != 0; }
};

/// A machine file that cannot be loaded; the message names the file and the problem.
class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a machine file load left out.
struct MachineFileLoad {
  std::size_t refused = 0;
  /// "" when nothing was refused; else "N machine(s) of FILE were refused and left out: record
  /// R: why; ..." (the first few reasons).
  std::string notice;
};

/// The machine table with an index from record ID to record, so commands and loaders find a
/// record in constant time.
///
/// Threads: no method locks. The owner thread and at most one loader share the table; each takes
/// Guard() around every use (a loader per record, so the owner is never kept waiting for long).
class MachineTable {
 public:
  MachineTable();
  MachineTable(const MachineTable&) = delete;
  MachineTable& operator=(const MachineTable&) = delete;

  [[nodiscard]] std::unique_lock<std::mutex> Guard() { return table_.Guard(); }
  /// The underlying table, for views and filters; change records only through this class.
  tables::Table& Table() { return table_; }
  const tables::Table& Table() const { return table_; }

  std::size_t Count() const { return table_.RecordCount(); }
  bool IsEmpty() const { return table_.IsEmpty(); }
  bool Contains(std::int32_t id) const { return rows_.contains(id); }

  /// Appends the record (its `id` is ignored) and answers the new ID.
  std::int32_t Append(const MachineRecord& record);
  /// Rewrites every field of the record with `record.id` but ID and Node; false when it is gone.
  bool Update(const MachineRecord& record);
  bool Delete(std::int32_t id);
  void Clear();
  /// Sets one field (not ID) of the record at `row`, converting as the table's setters do.
  void SetFieldAt(std::size_t row, std::size_t field, tables::Value value);

  std::optional<MachineRecord> Find(std::int32_t id) const;
  /// Position of the record in table order.
  std::optional<std::size_t> RowOf(std::int32_t id) const;
  MachineRecord ReadRow(std::size_t row) const;
  std::int32_t IdAt(std::size_t row) const;
  std::uint32_t FlagsAt(std::size_t row) const;
  std::string TextAt(std::size_t row, std::size_t field) const { return table_.TextAt(row, field); }

  /// Every ID in table order.
  std::vector<std::int32_t> Ids() const;

  /// Reads a machine file. Without `merge` the table is replaced; with it the file's records are
  /// added (with new IDs) after those present, without a test for duplicates. A file that cannot
  /// be read, or is no machine list (a record without its DataContentFlag), throws
  /// MachineFileError and leaves the table exactly as it was. A record whose machine name is
  /// refused is left out and the others load; the answer says how many and why. Names are
  /// trimmed.
  MachineFileLoad Load(const std::filesystem::path& file, bool merge);
  /// Writes the whole table (through a temporary file); throws MachineFileError.
  void Save(const std::filesystem::path& file) const;

 private:
  void WriteFields(const MachineRecord& record);
  void Reindex();

  tables::Table table_;
  std::unordered_map<std::int32_t, tables::Bookmark> rows_;
};

}  // namespace lw::discovery
