/*
 * Implements the definitions list, add and remove commands. Add turns the options into the fields
 * the shortcut editor would store, in table order, and refuses options of another kind and values
 * the files cannot hold. Then, under a StoreLock on the definitions folder, it loads, checks,
 * stores and saves, updating the definition of the same name instead of adding a second one.
 * Remove takes the same lock and load path, and list only reads and takes no lock.
 */
#include "app/cli/DefinitionCommands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <ostream>
#include <utility>
#include <vector>

#include "app/cli/DefinitionAccess.h"
#include "app/cli/StoreLock.h"
#include "app/settings/ProgramFolder.h"
#include "app/settings/SettingsRules.h"
#include "definitions/DefinitionEditing.h"
#include "definitions/DefinitionFields.h"
#include "definitions/DemoDefinition.h"
#include "platform/HostFacilities.h"
#include "platform/Platform.h"

namespace lw::app::cli {
namespace {

namespace defs = definitions;
using defs::DefinitionKind;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator std::equal gives false for different lengths, and the unsigned char casts
  // keep std::tolower defined for bytes above 127.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

/// The editors' drop-down entry for the location (letter case ignored, as "rsfDesktop" picks
/// "rsfDeskTop"); the first entry when none is given.
std::string LocationEntry(const std::optional<std::string>& location) {
  if (!location) return std::string(defs::kLocationNames.front());
  // Any letter case of an entry is returned in the list's own spelling, which is what gets stored.
  for (const std::string_view entry : defs::kLocationNames)
    if (SameIgnoringCase(entry, *location)) return std::string(entry);
  throw UsageError("unknown location \"" + *location +
                   "\" (for example rsfDeskTop, rsfPrograms, "
                   "rsfStartMenu, rsfCommonDesktopDirectory)");
}

std::string ShowWindowEntry(const std::optional<std::string>& show) {
  // An absent or empty value stores an empty window state. A given value is stored in the list's
  // spelling, so "minimized" becomes "Minimized".
  if (!show || show->empty()) return "";
  for (const std::string_view entry : {"Normal", "Minimized", "Maximized"})
    if (SameIgnoringCase(entry, *show)) return std::string(entry);
  throw UsageError("unknown window state \"" + *show + "\": use normal, minimized or maximized");
}

std::string Given(const std::optional<std::string>& value) {
  return value.value_or("");
}

/// Decimal text of an icon index, as the editor accepts it (negative for a resource id).
std::string IconIndexEntry(const std::optional<std::string>& index) {
  const std::string text = Given(index);
  if (text.empty()) return text;
  // Example: "-12" skips one sign and checks two digits. "-", "+3", "1.5" and a ten-digit number
  // are refused. At most nine digits keeps the value below 2^31.
  const std::size_t digits = text.front() == '-' ? 1 : 0;
  const bool whole = text.size() > digits && text.size() - digits <= 9 &&
                     std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                                 [](char c) { return c >= '0' && c <= '9'; });
  if (!whole) throw UsageError("--icon-index " + text + ": give a whole number, such as 0 or 3");
  return text;
}

// Where a source folder is looked for: the files a run reads its sources from, the lab's when one
// is given (a host path is the host's there, "C:\\..." the administrator's computer of the lab),
// as the window checks them.
std::shared_ptr<platform::Files> SourceFiles(const CliContext& context) {
  try {
    // The lab platform is tried first. An exception, or a platform without files, falls back to
    // the host's files.
    const std::shared_ptr<platform::Platform> platform = platform::CreatePlatform(
        {context.global.labFolder, context.global.configFolder, context.commandLine, std::nullopt});
    if (platform->files) return platform->files;
  } catch (const std::exception&) {
    // A lab that does not load is said by the commands that run on it.
  }
  return platform::CreateHostFiles();
}

/// An option given for a kind whose definitions have no such field is refused, not dropped.
void RefuseOptionsOfOtherKinds(const DefinitionAddOptions& options, DefinitionKind kind) {
  struct KindOption {
    std::string_view option;
    bool given;
    DefinitionKind kind;
  };
  // --name and --location apply to every kind and are not listed. Example: --source-file with kind
  // normal gives "--source-file is for filecopy definitions, not normal ones".
  const KindOption kindOptions[] = {
      {"--target", options.target.has_value(), DefinitionKind::Normal},
      {"--link-name", options.linkName.has_value(), DefinitionKind::Normal},
      {"--working-dir", options.workingDir.has_value(), DefinitionKind::Normal},
      {"--arguments", options.arguments.has_value(), DefinitionKind::Normal},
      {"--icon-file", options.iconFile.has_value(), DefinitionKind::Normal},
      {"--icon-index", options.iconIndex.has_value(), DefinitionKind::Normal},
      {"--show", options.show.has_value(), DefinitionKind::Normal},
      {"--description", options.description.has_value(), DefinitionKind::Normal},
      {"--source-file", options.sourceFile.has_value(), DefinitionKind::FileCopy},
      {"--source-dir", options.sourceDir.has_value(), DefinitionKind::DirectoryCopy},
  };
  for (const KindOption& given : kindOptions) {
    if (given.given && given.kind != kind)
      throw UsageError(std::string(given.option) + " is for " +
                       std::string(DefinitionKindWord(given.kind)) + " definitions, not " +
                       std::string(DefinitionKindWord(kind)) + " ones");
  }
}

/// One field of the record as the editor stores it, with the option that gave it.
struct EditorField {
  std::string_view field;
  std::string_view option;
  std::string value;
};

/// The record's fields in table order, as the editor's "Add / Update" stores them.
std::vector<EditorField> EditorFields(DefinitionAddOptions options, DefinitionKind kind) {
  // The options are a by-value copy, so the demo defaults below fill only the copy. The refusal
  // runs first, so --demo cannot cover an option of the wrong kind.
  RefuseOptionsOfOtherKinds(options, kind);
  if (options.demo) {
    if (kind != DefinitionKind::Normal) throw UsageError("--demo fills a normal definition only");
    // Looks a field up in the demo definition, giving empty text for a field the demo lacks.
    const auto demo = [](std::string_view field) {
      for (const auto& [name, value] : definitions::kDemoNormalDefinition)
        if (name == field) return std::string(value);
      return std::string();
    };
    // value_or keeps any option typed alongside --demo, and only options not given take the demo's
    // value.
    options.name = options.name.value_or(demo(defs::kShortCutName));
    options.target = options.target.value_or(demo(defs::kTargetFileName));
    options.linkName = options.linkName.value_or(demo(defs::kLinkName));
    options.location = options.location.value_or(demo(defs::kShellSpecialFolder));
    options.workingDir = options.workingDir.value_or(demo(defs::kWorkingDir));
    options.description = options.description.value_or(demo(defs::kDescription));
    options.show = options.show.value_or(demo(defs::kShowCmd));
    options.iconIndex = options.iconIndex.value_or(demo(defs::kIconIndex));
  }
  // This check comes after the demo fill, so --demo can supply the name.
  if (Given(options.name).empty()) throw UsageError("Empty name not allowed");
  // Resolved for every kind, so an unknown location is refused before any file is touched.
  const std::string location = LocationEntry(options.location);
  switch (kind) {
    case DefinitionKind::Normal:
      // The name must stay first, because AddDefinition looks the definition up by fields.front().
      return {{defs::kShortCutName, "--name", *options.name},
              {defs::kTargetFileName, "--target", Given(options.target)},
              {defs::kLinkName, "--link-name", Given(options.linkName)},
              {defs::kShellSpecialFolder, "--location", location},
              {defs::kWorkingDir, "--working-dir", Given(options.workingDir)},
              {defs::kDescription, "--description", Given(options.description)},
              {defs::kShowCmd, "--show", ShowWindowEntry(options.show)},
              {defs::kIconFileName, "--icon-file", Given(options.iconFile)},
              {defs::kIconIndex, "--icon-index", IconIndexEntry(options.iconIndex)},
              {defs::kArguments, "--arguments", Given(options.arguments)}};
    case DefinitionKind::FileCopy:
      // Quotes around the source file name are stripped before storage.
      return {{defs::kShortCutName, "--name", *options.name},
              {defs::kSourceLinkFileName, "--source-file",
               StripFileNameQuotes(Given(options.sourceFile))},
              {defs::kShellSpecialFolder, "--location", location}};
    case DefinitionKind::DirectoryCopy:
      return {{defs::kShortCutName, "--name", *options.name},
              {defs::kSourceDirectory, "--source-dir", Given(options.sourceDir)},
              {defs::kShellSpecialFolder, "--location", location}};
  }
  return {};
}

void Save(const defs::DefinitionStore& store) {
  const defs::StoreResult saved = store.SaveShortcutDefinitions();
  if (!saved.ok) throw UsageError(saved.file.string() + ": " + saved.error);
}

std::vector<DefinitionKind> KindsToList(const std::string& kind) {
  // An empty kind lists every kind, in kDefinitionKinds order.
  if (kind.empty()) return {defs::kDefinitionKinds.begin(), defs::kDefinitionKinds.end()};
  return {ParseDefinitionKind(kind)};
}

}  // namespace

int ListDefinitions(CliContext& context, const DefinitionListOptions& options) {
  const std::vector<DefinitionKind> kinds = KindsToList(options.kind);
  defs::DefinitionStore store(
      ResolveProgramFolder(context.global.programFolder, context.commandLine));
  // This is a read-only load: a missing folder or missing files list nothing, and nothing is
  // created.
  LoadDefinitionsForReading(store);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const DefinitionKind kind : kinds) {
    const tables::Table& table = store.TableOf(kind);
    for (std::size_t row = 0; row < table.RecordCount(); ++row) {
      const std::string name = table.TextAt(row, defs::kShortCutName);
      const std::string location = table.TextAt(row, defs::kShellSpecialFolder);
      // Text output gives the name, kind word and location on each line. JSON output gives the
      // kind and every field by name.
      if (!context.global.json) {
        context.out << name << '\t' << DefinitionKindWord(kind) << '\t' << location << '\n';
        continue;
      }
      nlohmann::ordered_json entry;
      entry["kind"] = DefinitionKindWord(kind);
      for (const tables::FieldDef& field : table.FieldDefs())
        entry[field.name] = table.TextAt(row, field.name);
      list.push_back(std::move(entry));
    }
  }
  if (context.global.json) context.out << list.dump(2) << '\n';
  return kExitSuccess;
}

int AddDefinition(CliContext& context, const DefinitionAddOptions& options) {
  const DefinitionKind kind = ParseDefinitionKind(options.kind);
  const auto fields = EditorFields(options, kind);
  defs::DefinitionStore store(
      ResolveProgramFolder(context.global.programFolder, context.commandLine));
  tables::Table& table = store.TableOf(kind);
  // What the files cannot hold as typed is refused, never stored as something else.
  for (const EditorField& field : fields)
    RequireStorable(field.option, field.value, table.FieldDefs()[table.FieldIndex(field.field)]);
  // The lock lasts until return and covers the load, the check and the save, so two runs cannot
  // interleave their edits.
  const StoreLock lock(defs::DefinitionFolder(store.ProgramFolder()));
  LoadDefinitionsForEditing(store);
  // The same name again updates that definition, as the editor does for the current record.
  const std::optional<std::size_t> existing = FindDefinition(store, kind, fields.front().value);
  if (existing) table.MoveTo(*existing);
  const defs::EditorMode mode = existing ? defs::EditorMode::Update : defs::EditorMode::Add;
  defs::DefinitionValues values;
  for (const EditorField& field : fields)
    values[std::string(field.field)] = field.value;
  // The checks include the source folder, looked for in the files a run would read from. Any text
  // returned is the refusal message.
  const std::string refused = defs::CheckDefinitionValues(
      table, kind, mode, values, defs::FolderExistsIn(*SourceFiles(context)));
  if (!refused.empty()) throw UsageError(refused);
  defs::StoreDefinitionValues(table, mode, values);
  // Read back from the table, so the report shows the name as it is stored.
  const std::string name = table.FieldByName(defs::kShortCutName).AsString();
  Save(store);
  if (!context.global.json) {
    context.out << (existing ? "Updated " : "Added ") << DefinitionKindWord(kind)
                << " definition \"" << name << "\" in "
                << defs::DefinitionFile(store.ProgramFolder(), kind).string() << '\n';
  } else {
    nlohmann::ordered_json result;
    result["result"] = existing ? "updated" : "added";
    result["kind"] = DefinitionKindWord(kind);
    result["name"] = name;
    result["file"] = defs::DefinitionFile(store.ProgramFolder(), kind).string();
    context.out << result.dump(2) << '\n';
  }
  return kExitSuccess;
}

int RemoveDefinition(CliContext& context, const DefinitionRemoveOptions& options) {
  const DefinitionKind kind = ParseDefinitionKind(options.kind);
  defs::DefinitionStore store(
      ResolveProgramFolder(context.global.programFolder, context.commandLine));
  const StoreLock lock(defs::DefinitionFolder(store.ProgramFolder()));
  LoadDefinitionsForEditing(store);
  // "NAME" labels the positional argument in any error about a name the files cannot store.
  const std::optional<std::size_t> row = FindDefinition(store, kind, options.name, "NAME");
  if (!row)
    throw UsageError("unknown " + std::string(DefinitionKindWord(kind)) + " definition \"" +
                     options.name + "\" in " +
                     defs::DefinitionFile(store.ProgramFolder(), kind).string());
  tables::Table& table = store.TableOf(kind);
  // MoveTo selects the row that Delete removes.
  table.MoveTo(*row);
  table.Delete();
  // The store is written back while the lock is still held.
  Save(store);
  if (!context.global.json)
    context.out << "Removed " << DefinitionKindWord(kind) << " definition \"" << options.name
                << "\"\n";
  else
    context.out << nlohmann::ordered_json{{"result", "removed"},
                                          {"kind", DefinitionKindWord(kind)},
                                          {"name", options.name}}
                       .dump(2)
                << '\n';
  return kExitSuccess;
}

}  // namespace lw::app::cli
