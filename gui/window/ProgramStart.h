#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/Updater.h"
#include "platform/Platform.h"

// What the window starts on: the command line, the lab (the demo lab when none is chosen) and
// the program folder.
namespace lw::app::ui {

struct StartOptions {
  std::string labFolder;      // --lab DIR; empty: LINKWRIGHT_LAB, else the demo lab
  std::string network;        // --network lab|smb; empty: the lab (as lab)
  std::string programFolder;  // --program-dir DIR
  std::string configFolder;   // --config-dir DIR
  std::string queueFile;      // --queue FILE: a queue file (.mdf) the machine queue starts with
  bool forceLog = false;      // FORCELOG, with "-" or "/", any letter case
  bool showVersion = false;   // --version: print the version, open no window
  bool showHelp = false;      // --help or -h: print the usage, open no window
  std::string error;          // an argument the program does not know
};

StartOptions ParseStartOptions(const std::vector<std::string>& arguments);

/// What --version prints: the program's name and version.
std::string VersionLine();
/// What --help prints: the command line the window takes.
std::string StartUsage();

struct ProgramContext {
  std::shared_ptr<platform::Platform> platform;
  std::filesystem::path programFolder;
  std::filesystem::path labFolder;
  /// A queue file to load into the machine queue once the window is shown; empty: none.
  std::filesystem::path queueFile;
  /// The live-update component; null: the network updater on the address this build was made
  /// with (which says so when there is none).
  std::shared_ptr<Updater> updater;
};

/// Builds the platform on the chosen lab, or on the demo lab (generated on first start) when
/// none is chosen, or the SMB backend with the default logon (--network smb). Throws
/// std::runtime_error saying what is wrong with the lab or the logon.
ProgramContext StartProgram(const StartOptions& options,
                            const std::vector<std::string>& commandLine);

}  // namespace lw::app::ui
