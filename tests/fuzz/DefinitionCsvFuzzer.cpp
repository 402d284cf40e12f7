// Definition files (.csv in the Database folder): the first byte picks the definition kind, the
// rest is the file as it lies on disk (Windows-1252). A file that loads must save and load again
// to the same text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "definitions/CsvTable.h"
#include "definitions/DefinitionFields.h"
#include "platform/regfile/TextCodec.h"

namespace codec = lw::platform::regfile::codec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = lw::definitions::kDefinitionKinds[data[0] % 3];
  const std::string text =
      codec::Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  lw::tables::Table table(lw::definitions::DefinitionFieldDefs(kind));
  try {
    lw::definitions::LoadCsvTable(table, text);
  } catch (const std::exception&) {
    if (!table.IsEmpty()) __builtin_trap();  // a refused file changes nothing
    return 0;
  }
  const std::string once = lw::definitions::FormatCsvTable(table);
  lw::tables::Table copy(lw::definitions::DefinitionFieldDefs(kind));
  lw::definitions::LoadCsvTable(copy, once);
  if (lw::definitions::FormatCsvTable(copy) != once) __builtin_trap();
  return 0;
}
