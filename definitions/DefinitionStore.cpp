#include "definitions/DefinitionStore.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>

#include "definitions/CsvTable.h"
#include "platform/regfile/TextCodec.h"
#include "tables/AtomicFile.h"
#include "tables/FieldValue.h"

namespace lw::definitions {
namespace {

namespace codec = platform::regfile::codec;

std::size_t IndexOf(DefinitionKind kind) {
  return static_cast<std::size_t>(kind);
}

std::string_view FileName(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return "ShortCut_Normal.dat";
    case DefinitionKind::FileCopy:
      return "ShortCut_FileCopy.dat";
    case DefinitionKind::DirectoryCopy:
      return "ShortCut_DirectoryCopy.dat";
  }
  return {};
}

StoreResult Failure(std::filesystem::path file, std::string error) {
  return StoreResult{false, std::move(file), std::move(error)};
}

// The files are single-byte text in the Windows ANSI code page of Western systems.
std::string ReadAnsiFile(const std::filesystem::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string() + " (" +
                             std::generic_category().message(errno) + ")");
  }
  std::string bytes;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return codec::Cp1252ToUtf8(bytes);
}

}  // namespace

std::string StoredDefinitionText(std::string_view text, std::size_t size) {
  return codec::Cp1252ToUtf8(codec::Utf8ToCp1252(tables::CutToCharacters(text, size)));
}

std::filesystem::path DefinitionFolder(const std::filesystem::path& programFolder) {
  return programFolder / "Database";
}

std::filesystem::path DefinitionFile(const std::filesystem::path& programFolder,
                                     DefinitionKind kind) {
  return DefinitionFolder(programFolder) / FileName(kind);
}

DefinitionStore::DefinitionStore(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)) {
  for (const DefinitionKind kind : kDefinitionKinds) {
    for (const auto& def : DefinitionFieldDefs(kind))
      TableOf(kind).AddField(def);
  }
}

tables::Table& DefinitionStore::TableOf(DefinitionKind kind) {
  return tables_.at(IndexOf(kind));
}

const tables::Table& DefinitionStore::TableOf(DefinitionKind kind) const {
  return tables_.at(IndexOf(kind));
}

namespace {

// The "Database" folder, created when missing.
StoreResult MakeDefinitionFolder(const std::filesystem::path& programFolder) {
  const auto folder = DefinitionFolder(programFolder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Failure(folder, "cannot create " + folder.string() + ": " + error.message());
  return {};
}

}  // namespace

StoreResult DefinitionStore::LoadShortcutDefinitions(bool readFiles) {
  if (readFiles) {
    if (StoreResult made = MakeDefinitionFolder(programFolder_); !made.ok) return made;
    for (const DefinitionKind kind : kDefinitionKinds) {
      const auto file = DefinitionFile(programFolder_, kind);
      try {
        LoadCsvTable(TableOf(kind), ReadAnsiFile(file));
      } catch (const std::exception& e) {
        return Failure(file, e.what());
      }
    }
  }

  // Refilling the lists also leaves every table on its first record.
  for (const DefinitionKind kind : kDefinitionKinds) {
    tables::Table& table = TableOf(kind);
    const std::size_t nameField = table.FieldIndex(kShortCutName);
    std::vector<std::string> names;
    names.reserve(table.RecordCount());
    for (std::size_t row = 0; row < table.RecordCount(); ++row) {
      names.push_back(
          tables::ValueAsString(table.FieldDefs()[nameField], table.ValueAt(row, nameField)));
    }
    if (refill_) refill_(kind, names);
    table.First();
  }
  return {};
}

StoreResult DefinitionStore::SaveShortcutDefinitions() const {
  if (StoreResult made = MakeDefinitionFolder(programFolder_); !made.ok) return made;
  for (const DefinitionKind kind : kDefinitionKinds) {
    const auto file = DefinitionFile(programFolder_, kind);
    try {
      tables::ReplaceFileAtomically(file, codec::Utf8ToCp1252(FormatCsvTable(TableOf(kind))));
    } catch (const std::exception& e) {
      return Failure(file, e.what());
    }
  }
  return {};
}

bool DefinitionStore::HasDefinitionNamed(DefinitionKind kind, std::string_view name) const {
  const tables::Table& table = TableOf(kind);
  const std::size_t nameField = table.FieldIndex(kShortCutName);
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    const auto* text = std::get_if<std::string>(&table.ValueAt(row, nameField));
    if (text && *text == name) return true;
  }
  return false;
}

}  // namespace lw::definitions
