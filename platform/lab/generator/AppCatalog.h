#pragma once

#include <string_view>
#include <vector>

namespace lw::labgen {

/// An application a machine may have installed: its Uninstall entry and where its files are.
struct App {
  std::string_view line;  // a product line: a machine has at most one app of each
  std::string_view key;   // subkey of ...\Uninstall: a product code or a plain name
  std::string_view displayName;
  std::string_view displayVersion;
  std::string_view publisher;
  std::string_view folder;      // below Program Files
  std::string_view executable;  // in `folder`
  std::string_view minVersion;  // oldest and newest Windows it ran on ("4.0" ... "6.3")
  std::string_view maxVersion;
  bool x64 = false;  // a 64-bit build: Program Files rather than (x86)
};

const std::vector<App>& AppCatalog();

/// The applications of the catalog that run on Windows `version` ("major.minor").
std::vector<const App*> AppsFor(std::string_view version);

}  // namespace lw::labgen
