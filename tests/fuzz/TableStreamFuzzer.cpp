// Table streams (.mdf, .sti, .fcl, .acr and any other schema): the first byte picks the table
// and the load mode, the rest is the stream. A stream that loads must save and load again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/results/RunTables.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "tables/Table.h"

namespace {

using lw::tables::FieldDef;
using lw::tables::FieldType;

std::vector<FieldDef> EveryType() {
  return {
      {"ID", FieldType::AutoInc},    {"Name", FieldType::String, 8}, {"Count", FieldType::Integer},
      {"Big", FieldType::LargeInt},  {"Flag", FieldType::Boolean},   {"Ratio", FieldType::Float},
      {"When", FieldType::DateTime}, {"Day", FieldType::Date},       {"Notes", FieldType::Memo}};
}

std::vector<FieldDef> Schema(std::uint8_t choice) {
  switch (choice % 5) {
    case 0:
      return lw::app::MachineQueueFields();
    case 1:
      return lw::app::StatusQueueFields();
    case 2:
      return lw::app::FailedComputersFields();
    case 3:
      return lw::engine::AltCredentialsFileFields();
    default:
      return EveryType();
  }
}

std::string Saved(const lw::tables::Table& table) {
  std::ostringstream out;
  table.SaveToStream(out);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::vector<FieldDef> fields = Schema(choice);
  const auto mode = choice & 0x80 ? lw::tables::LoadMode::Append : lw::tables::LoadMode::Replace;
  lw::tables::Table table(fields);
  if (mode == lw::tables::LoadMode::Append) table.Append();  // something to append after
  const std::string before = Saved(table);

  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    table.LoadFromStream(in, mode, "fuzz");
  } catch (const lw::tables::TableStreamError&) {
    if (Saved(table) != before) __builtin_trap();  // a refused load changes nothing
    return 0;
  }
  const std::string once = Saved(table);
  lw::tables::Table copy(fields);
  std::istringstream again(once);
  copy.LoadFromStream(again, lw::tables::LoadMode::Replace, "copy");
  if (Saved(copy) != once) __builtin_trap();
  return 0;
}
