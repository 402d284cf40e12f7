#pragma once

#include <optional>
#include <string>

#include "app/cli/CliContext.h"

// definitions list | add | remove: the shortcut definition store from the command line.
namespace lw::app::cli {

struct DefinitionListOptions {
  std::string kind;  // empty: every kind
};

/// The editors' fields; a field not given stays empty (or takes the demo's value).
struct DefinitionAddOptions {
  std::string kind = "normal";
  bool demo = false;  // the Normal editor's demo values, under any field given explicitly
  std::optional<std::string> name;
  std::optional<std::string> location;
  // Normal
  std::optional<std::string> target;
  std::optional<std::string> linkName;
  std::optional<std::string> workingDir;
  std::optional<std::string> arguments;
  std::optional<std::string> iconFile;
  std::optional<std::string> iconIndex;
  std::optional<std::string> show;  // normal | minimized | maximized
  std::optional<std::string> description;
  // File Copy / Directory Copy
  std::optional<std::string> sourceFile;
  std::optional<std::string> sourceDir;
};

struct DefinitionRemoveOptions {
  std::string kind = "normal";
  std::string name;
};

int ListDefinitions(CliContext& context, const DefinitionListOptions& options);
/// Adds the definition, or updates the first one of its kind with the same name.
int AddDefinition(CliContext& context, const DefinitionAddOptions& options);
/// Deletes the first definition of the kind with the name.
int RemoveDefinition(CliContext& context, const DefinitionRemoveOptions& options);

}  // namespace lw::app::cli
