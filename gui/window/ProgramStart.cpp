/*
 * Turns the command line into StartOptions and those options into a ProgramContext.
 * ParseStartOptions only records what it finds and leaves error set for the caller to act on;
 * VersionLine and StartUsage give the texts for --version and --help; StartProgram then settles
 * the network kind, program folder and lab folder in a NetworkChoice and builds the platform from
 * it.
 */
#include "gui/window/ProgramStart.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ProgramVersion.h"
#include "app/settings/NetworkChoice.h"
#include "app/settings/ProgramFolder.h"
#include "platform/lab/generator/DemoLab.h"

namespace lw::app::ui {

StartOptions ParseStartOptions(const std::vector<std::string>& arguments) {
  StartOptions options;
  // Index 0, the program's own path, is skipped; a repeated flag keeps its last value, so "--lab a
  // --lab b" gives b.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string upper = argument;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Only this flag ignores letter case, so "/ForceLog" and "-forcelog" both match; every other
    // flag must be written exactly.
    if (upper == "-FORCELOG" || upper == "/FORCELOG") {
      options.forceLog = true;
      continue;
    }
    if (argument == "--version") {
      options.showVersion = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      options.showHelp = true;
      continue;
    }
    std::string* target = nullptr;
    if (argument == "--lab") target = &options.labFolder;
    if (argument == "--network") target = &options.network;
    if (argument == "--program-dir") target = &options.programFolder;
    if (argument == "--config-dir") target = &options.configFolder;
    if (argument == "--queue") target = &options.queueFile;
    // A value-taking flag given last, with nothing after it, fails this test and is reported below
    // as an unknown argument.
    if (target && i + 1 < arguments.size()) {
      *target = arguments[++i];
      continue;
    }
    options.error = "unknown argument \"" + argument +
                    "\" (known: --lab DIR, --network lab|smb, --program-dir DIR, --config-dir "
                    "DIR, --queue FILE, FORCELOG, --version, --help)";
    // Parsing stops at the first bad argument, so the network check after the loop runs only when
    // every argument was known.
    return options;
  }
  if (!options.network.empty() && !ParseNetworkKind(options.network))
    options.error = "--network " + options.network + ": unknown network (lab or smb)";
  return options;
}

std::string VersionLine() {
  return "linkwright " + std::string(kProgramVersion);
}

std::string StartUsage() {
  return "Usage: linkwright [--lab DIR | --network lab|smb] [--program-dir DIR] [--config-dir "
         "DIR]\n"
         "                  [--queue FILE] [FORCELOG] [--version] [--help]\n"
         "\n"
         "Linkwright's window: creates and removes shortcuts on the computers of a network.\n"
         "\n"
         "  --lab DIR          the lab folder to work on (default: $LINKWRIGHT_LAB, else the\n"
         "                     demo lab made on first start)\n"
         "  --network KIND     lab (the default) or smb: real Windows machines over SMB, with\n"
         "                     the default logon kept beside the alternate credentials\n"
         "  --program-dir DIR  folder of \"Database\" and the alternate credentials\n"
         "  --config-dir DIR   folder of the stored settings\n"
         "  --queue FILE       a queue file (.mdf) the machine queue starts with\n"
         "  FORCELOG           write the log file (also -FORCELOG or /FORCELOG)\n"
         "  --version          print the version and exit\n"
         "  --help, -h         print this help and exit\n";
}

ProgramContext StartProgram(const StartOptions& options,
                            const std::vector<std::string>& commandLine) {
  ProgramContext context;
  NetworkChoice choice;
  choice.kind = ParseNetworkKind(options.network);
  choice.configFolder = options.configFolder;
  choice.commandLine = commandLine;
  choice.programFolder = ResolveProgramFolder(options.programFolder, commandLine);
  choice.labFolder = options.labFolder;
  // With SMB no lab is used: --lab, LINKWRIGHT_LAB and the demo lab are all passed over and
  // context.labFolder stays empty.
  if (choice.kind != NetworkKind::Smb) {
    if (choice.labFolder.empty()) {
      // The environment is read only when --lab gave nothing; a variable set to an empty string
      // also falls through to the demo lab.
      if (const char* fromEnvironment = std::getenv("LINKWRIGHT_LAB"))
        choice.labFolder = fromEnvironment;
    }
    if (choice.labFolder.empty()) choice.labFolder = labgen::EnsureDemoLab().string();
    context.labFolder = choice.labFolder;
  }
  // The platform is built only after the lab is settled, since PlatformOptionsFor reads the whole
  // choice; the updater is left null here.
  context.platform = platform::CreatePlatform(PlatformOptionsFor(choice));
  context.programFolder = choice.programFolder;
  context.queueFile = options.queueFile;
  return context;
}

}  // namespace lw::app::ui
