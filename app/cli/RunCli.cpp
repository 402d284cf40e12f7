/*
 * Builds the command-line parser with CLI11 and runs the one command it selects. Each subcommand's
 * options live in a shared object owned by its callback. When that subcommand parses, the callback
 * stores in `chosen` a closure that runs the command, and RunCli calls it only after the whole
 * parse is done. A parse error, a missing command or any exception the command throws ends with
 * kExitBadInput. With --json, a JSON error document also goes to standard output.
 */
#include "app/cli/RunCli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "ProgramVersion.h"
#include "app/cli/ActionCommand.h"
#include "app/cli/CliContext.h"
#include "app/cli/CredentialCommands.h"
#include "app/cli/DefinitionCommands.h"
#include "app/cli/LabCommand.h"
#include "app/cli/QueueCommand.h"
#include "app/cli/ScanCommand.h"
#include "app/cli/TreeCommand.h"
#include "app/results/RunTables.h"
#include "app/settings/NetworkChoice.h"
#include "app/settings/ProgramSettings.h"

namespace lw::app::cli {
namespace {

using Command = std::function<int()>;

// Used as the footer of the top-level help and in the footer of every run command, so both state
// the same codes.
constexpr const char* kExitCodes =
    "Exit codes: 0 every machine succeeded, 1 some machine failed or was not processed, 2 bad "
    "usage or unreadable input (nothing was run), 3 the machines were processed but a results or "
    "failed computers file could not be written.";

/// Option names without CLI11's "{false}" after a `--no-` switch, which reads as "off by
/// default" while the stored setting decides; the switch's own help says so.
class RunnerFormatter : public CLI::Formatter {
 public:
  // Removes every occurrence of each marker, so a name such as --no-ping{false} shows as
  // --no-ping. The inner loop searches again from the start after each erase.
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    for (const std::string_view value : {"{false}", "{true}"}) {
      for (std::size_t at = name.find(value); at != std::string::npos; at = name.find(value))
        name.erase(at, value.size());
    }
    return name;
  }
};

/// `--NAME` sets the override, `--no-NAME` clears it; neither keeps the stored setting, which
/// is `firstStart` until changed.
void AddSwitch(CLI::App* command, const std::string& name, std::optional<bool>& target,
               const std::string& help, bool firstStart) {
  // The leading ! makes --no-NAME a negated flag whose count is negative, so the function stores
  // false for it and true for --NAME. CLI11 calls the function only when one of the two appears,
  // so otherwise the target stays empty and the stored setting decides. The target is a reference
  // into the shared options, which outlive parsing.
  command->add_flag_function(
      "--" + name + ",!--no-" + name, [&target](std::int64_t count) { target = count > 0; },
      help + " (default: the stored setting, " + (firstStart ? "on" : "off") + " at first start)");
}

// Adds the options shared by the run commands. queueOptions adds the machine sources and is off
// for reapply; definitionOptions adds the definition choice and --dry-run and is off for fetch.
// The switches, --threads and the two file options go on every run command.
void AddRunOptions(CLI::App* command, ActionOptions& options, bool queueOptions,
                   bool definitionOptions) {
  if (queueOptions) {
    // MACHINES, --domain, --queue and --all-lab-machines are the machine sources; their help gives
    // the order: queue file, then MACHINES, then the lab's machines.
    command->add_option("MACHINES", options.machines,
                        "Machines: DOMAIN\\MACHINE, or a name or IPv4 address in --domain");
    command->add_option("--domain", options.domain,
                        "Domain of machines given without one (default DOMAIN)");
    command->add_option("--queue", options.queueFile,
                        "A saved machine queue (.mdf) to run on, before the MACHINES");
    command->add_flag("--all-lab-machines", options.allLabMachines,
                      "Every machine of the lab, after the others");
  }
  if (definitionOptions) {
    command->add_option("--definition", options.definition,
                        "Name of the shortcut definition (see `definitions list`)");
    command->add_option("--kind", options.kind, "Kind of the definition: normal, filecopy, dircopy")
        ->capture_default_str();
  }
  // Added as a function, so the override is set only when --threads is given; otherwise the stored
  // thread count stays in force.
  command->add_option_function<int>(
      "--threads", [&options](const int& count) { options.overrides.threads = count; },
      "Machines processed at once, 1 to 30 (more than 1 turns live results off)");
  SettingOverrides& o = options.overrides;
  // Default-constructed settings give the first-start value that each switch's help names.
  const ProgramSettings first;
  AddSwitch(command, "ping", o.alwaysPing, "Ping each machine first", first.alwaysPing);
  AddSwitch(command, "alt-credentials", o.useAltCredentials, "Use the alternate credentials",
            first.useAltCredentials);
  AddSwitch(command, "skip-admin-assure", o.skipAdminAssureRights,
            "Skip the admin assure privilege check", first.skipAdminAssureRights);
  AddSwitch(command, "check-rrs", o.checkForRRSRunning,
            "Require the Remote Registry service to run", first.checkForRRSRunning);
  AddSwitch(command, "check-admin", o.checkForAdminPrivilege,
            "Check for administrator privilege first", first.checkForAdminPrivilege);
  AddSwitch(command, "domain-check", o.enableWorkDomainCheck, "Workstation / domain member check",
            first.enableWorkDomainCheck);
  AddSwitch(command, "live", o.liveResults, "Live results (one thread only)", first.liveResults);
  command->add_flag("--no-queue-echo", options.noQueueEcho,
                    "With pinging on, ping each machine from its own worker instead of echoing "
                    "the whole queue at once when the run starts (the results are the same; "
                    "machines that are off then hold a worker for the whole time-out each)");
  if (definitionOptions)
    command->add_flag("--dry-run", options.dryRun,
                      "Run every step up to the action, then report per machine the link it "
                      "would write or delete (or that it is unchanged or absent), and change "
                      "nothing");
  // An empty name would silently stand for "no file" (or the default list).
  const CLI::Validator named(
      [](std::string& file) { return file.empty() ? std::string("the file name is empty") : ""; },
      "FILE");
  // CLI11 takes the validator's empty string as success and any other text as the error message,
  // so --results "" fails the parse.
  command
      ->add_option("--results", options.resultsFile,
                   "Write the detailed results to FILE (.sti, .csv or .json)")
      ->check(named);
  command
      ->add_option("--failed", options.failedFile,
                   "Save the failed computers to FILE (always written when given). Without "
                   "it they go to a new failed-<action>-<time>.fcl here (-2, -3 ... added "
                   "rather than replace a list), only when some machine failed or was not "
                   "processed, and not in a dry run; the path is printed. After Ctrl-C the "
                   "machines never started (\"Not processed\") and those abandoned by a "
                   "second Ctrl-C (\"Abandoned\") are in the list too, so `reapply FILE` "
                   "finishes the run; SIGTERM and SIGHUP act as a second Ctrl-C. Both files "
                   "are checked before the first machine starts, and neither may be the "
                   "other or an input file")
      ->check(named);
  command->footer(std::string("Settings not given come from the stored program settings; nothing "
                              "is written back. ") +
                  kExitCodes + "\n");
}

// Adds one run command for an action keyword. fallthrough lets options this command does not know,
// such as --json after the command name, go to the top-level app. The callback runs once this
// command has parsed and only stores the closure; RunAction runs later, inside RunCli's error
// handling.
CLI::App* AddActionCommand(CLI::App& app, const std::string& name, const std::string& help,
                           std::string_view keyword, Command& chosen, CliContext& context) {
  auto options = std::make_shared<ActionOptions>();
  options->keyword = keyword;
  CLI::App* command = app.add_subcommand(name, help)->fallthrough();
  // Every action keyword except the fetch keyword takes the definition options.
  AddRunOptions(command, *options, true, keyword != kFetchVariablesKeyword);
  // The closure holds the shared options by value, so they stay alive after this function returns;
  // chosen and context belong to RunCli and outlive the parse.
  command->callback([&chosen, &context, options] {
    chosen = [&context, options] { return RunAction(context, *options); };
  });
  return command;
}

// reapply takes no machine options, because its machines come from the required failed computers
// FILE; no keyword is set here.
void AddReapplyCommand(CLI::App& app, Command& chosen, CliContext& context) {
  auto options = std::make_shared<ActionOptions>();
  CLI::App* command =
      app.add_subcommand("reapply",
                         "Run again the action of a failed computers list on its machines")
          ->fallthrough();
  // Required, so reapply without FILE is a parse error.
  command->add_option("FILE", options->reapplyFile, "The failed computers list (.fcl)")->required();
  AddRunOptions(command, *options, false, true);
  command->callback([&chosen, &context, options] {
    chosen = [&context, options] { return RunAction(context, *options); };
  });
}

// definitions needs exactly one of list, add or remove. Each has its own options object, so the
// three never share fields.
void AddDefinitionCommands(CLI::App& app, Command& chosen, CliContext& context) {
  CLI::App* group = app.add_subcommand("definitions", "List, add and remove shortcut definitions")
                        ->fallthrough()
                        ->require_subcommand(1);

  auto list = std::make_shared<DefinitionListOptions>();
  CLI::App* listCommand =
      group->add_subcommand("list", "Name, kind and location of each definition")->fallthrough();
  listCommand->add_option("--kind", list->kind, "Only this kind: normal, filecopy, dircopy");
  listCommand->callback([&chosen, &context, list] {
    chosen = [&context, list] { return ListDefinitions(context, *list); };
  });

  auto add = std::make_shared<DefinitionAddOptions>();
  CLI::App* addCommand =
      group->add_subcommand("add", "Add a definition; an existing name of the same kind is updated")
          ->fallthrough();
  addCommand->add_option("--kind", add->kind, "normal, filecopy or dircopy")->capture_default_str();
  addCommand->add_flag("--demo", add->demo,
                       "The demo definition \"Notepad Link\" (options given override its fields)");
  addCommand->add_option("--name", add->name, "Name of the definition");
  addCommand->add_option("--location", add->location, "Where it goes, e.g. rsfDeskTop (default)");
  addCommand->add_option("--target", add->target, "normal: the file the link points to");
  addCommand->add_option("--link-name", add->linkName, "normal: file name of the link");
  addCommand->add_option("--working-dir", add->workingDir, "normal: working directory");
  addCommand->add_option("--arguments", add->arguments, "normal: command-line arguments");
  addCommand->add_option("--icon-file", add->iconFile, "normal: file holding the icon");
  addCommand->add_option("--icon-index", add->iconIndex, "normal: index of the icon");
  addCommand->add_option("--show", add->show, "normal: normal, minimized or maximized");
  addCommand->add_option("--description", add->description, "normal: comment of the link");
  addCommand->add_option("--source-file", add->sourceFile, "filecopy: the .lnk file to copy");
  addCommand->add_option("--source-dir", add->sourceDir,
                         "dircopy: the folder of .lnk files to copy");
  addCommand->callback([&chosen, &context, add] {
    chosen = [&context, add] { return AddDefinition(context, *add); };
  });

  auto remove = std::make_shared<DefinitionRemoveOptions>();
  CLI::App* removeCommand = group->add_subcommand("remove", "Remove a definition")->fallthrough();
  removeCommand->add_option("--kind", remove->kind, "normal, filecopy or dircopy")
      ->capture_default_str();
  // Required, so remove without NAME is a parse error.
  removeCommand->add_option("NAME", remove->name, "Name of the definition")->required();
  removeCommand->callback([&chosen, &context, remove] {
    chosen = [&context, remove] { return RemoveDefinition(context, *remove); };
  });
}

// credentials needs exactly one of list, add or remove. list takes no options, so its closure
// captures only the context.
void AddCredentialCommands(CLI::App& app, Command& chosen, CliContext& context) {
  CLI::App* group =
      app.add_subcommand("credentials",
                         "List, add and remove the alternate credentials of domains and the "
                         "default logon (sealed for this user, as the window saves them)")
          ->fallthrough()
          ->require_subcommand(1);
  CLI::App* list = group->add_subcommand("list", "Domain, user name and description of each entry")
                       ->fallthrough();
  list->callback([&chosen, &context] { chosen = [&context] { return ListCredentials(context); }; });

  auto add = std::make_shared<CredentialAddOptions>();
  CLI::App* addCommand =
      group
          ->add_subcommand("add",
                           "Add a domain's credentials, or replace those it has; with --default "
                           "set the default logon the SMB backend reaches every machine with. "
                           "The password is asked without echo, or read as the first line of "
                           "standard input")
          ->fallthrough();
  addCommand->add_option("DOMAIN", add->domain,
                         "Domain or workgroup (stored in upper case); with --default the "
                         "user's domain (optional)");
  addCommand->add_option("--user", add->userName, "User name, e.g. Administrator or CORP\\admin");
  addCommand->add_option("--description", add->description, "Free comment");
  addCommand->add_flag("--default", add->defaultLogon,
                       "The default logon of --network smb instead of a domain's credentials");
  addCommand->add_flag("--kerberos", add->kerberos,
                       "With --default: log on with the user's Kerberos ticket (its default "
                       "cache); no password is asked unless --password-fallback");
  addCommand->add_flag("--password-fallback", add->passwordFallback,
                       "With --kerberos: fall back to the user name and password (NTLM) when "
                       "Kerberos fails");
  addCommand->callback([&chosen, &context, add] {
    chosen = [&context, add] { return AddCredential(context, *add); };
  });

  // remove has no options struct, so its two values are held in shared objects that the closure
  // reads after parsing.
  auto domain = std::make_shared<std::string>();
  auto removeDefault = std::make_shared<bool>(false);
  CLI::App* removeCommand =
      group->add_subcommand("remove", "Remove a domain's credentials, or the default logon")
          ->fallthrough();
  removeCommand->add_option("DOMAIN", *domain, "Domain or workgroup");
  removeCommand->add_flag("--default", *removeDefault, "Remove the default logon");
  removeCommand->callback([&chosen, &context, domain, removeDefault] {
    // Checked when the command runs rather than while parsing, so a wrong combination is reported
    // like any other command error, with kExitBadInput. Example: remove CORP --default throws, and
    // remove with neither value throws too.
    chosen = [&context, domain, removeDefault] {
      if (*removeDefault) {
        if (!domain->empty()) throw UsageError("give a DOMAIN or --default, not both");
        return RemoveDefaultLogon(context);
      }
      if (domain->empty()) throw UsageError("give the DOMAIN, or --default for the default logon");
      return RemoveCredential(context, *domain);
    };
  });
}

// queue needs its one subcommand, add; --out is required, so add without it is a parse error.
void AddQueueCommands(CLI::App& app, Command& chosen, CliContext& context) {
  CLI::App* group = app.add_subcommand("queue", "Build machine queue files (.mdf)")
                        ->fallthrough()
                        ->require_subcommand(1);
  auto add = std::make_shared<QueueAddOptions>();
  CLI::App* addCommand =
      group->add_subcommand("add", "Write machines into a queue file")->fallthrough();
  addCommand->add_option("--out", add->outFile, "The queue file (.mdf)")->required();
  addCommand->add_flag("--append", add->append, "Keep the rows the file holds");
  addCommand->add_option("MACHINES", add->machines,
                         "DOMAIN\\MACHINE, or a name or IPv4 address in --domain");
  CLI::Option* domain =
      addCommand
          ->add_option("--domain", add->domain,
                       "Domain of machines given without one; with --from-nml, the only domain "
                       "taken from the file")
          ->capture_default_str();
  // --range takes exactly two values, FROM and TO; AddToQueueFile relies on that size.
  addCommand->add_option("--range", add->range, "FROM TO: every IPv4 address between them")
      ->expected(2);
  addCommand->add_flag("--all-lab-machines", add->allLabMachines, "Every machine of the lab");
  addCommand->add_option("--from-nml", add->fromNml,
                         "A machine file (.nml): its machines as a drop from the tree adds them, "
                         "leaving out red machines and machines already queued");
  addCommand->callback([&chosen, &context, add, domain] {
    // --domain has a default value, so only its count tells whether the user gave it; with
    // --from-nml a given domain limits the file to that domain.
    add->domainGiven = domain->count() > 0;
    chosen = [&context, add] { return AddToQueueFile(context, *add); };
  });
}

// tree prints a machine file; FILE is required.
void AddTreeCommand(CLI::App& app, Command& chosen, CliContext& context) {
  auto options = std::make_shared<TreeOptions>();
  CLI::App* command =
      app.add_subcommand("tree", "Print a machine file (.nml) as the machine tree shows it")
          ->fallthrough();
  command->add_option("FILE", options->file, "The machine file (.nml)")->required();
  command->callback([&chosen, &context, options] {
    chosen = [&context, options] { return PrintMachineTree(context, *options); };
  });
}

// scan needs one of network, domain, range or fetch; the lambda below adds the options they share.
void AddScanCommands(CLI::App& app, Command& chosen, CliContext& context) {
  CLI::App* group =
      app.add_subcommand("scan",
                         "Find machines on the network and write them to a machine file (.nml), "
                         "as the machine tree's scan commands do")
          ->fallthrough()
          ->require_subcommand(1);
  group->footer(
      "The scan runs on one thread; a progress line is drawn on a terminal. Ctrl-C stops after "
      "the machine at hand (what was written is kept); a second Ctrl-C abandons that machine. "
      "Exit codes: 0 the scan ran to its end, 1 it was stopped or found nothing (a machine file "
      "is then left as it was), 2 bad usage or unreadable input, 3 the machine file could not "
      "be written.\n");
  // Returns the subcommand and its options, so the caller can add the arguments and options that
  // only one kind takes.
  const auto add = [&](const std::string& name, const std::string& help, ScanKind kind) {
    auto options = std::make_shared<ScanOptions>();
    options->kind = kind;
    CLI::App* command = group->add_subcommand(name, help)->fallthrough();
    command->add_option("--in", options->inFile,
                        "A machine file to merge the scan into (and to write back without "
                        "--out)");
    command->add_option("--out", options->outFile,
                        "Write the machines here (without --in and --out the tree is printed)");
    command->add_option(
        "--options", options->options,
        "Details to collect, comma-separated: all, none, or any of " + DetailOptionNames() +
            " (any letter case; BIOSSerialNumber, MonitorType and "
            "ComputerSystemProductName turn UseWMI on). Default: the stored "
            "\"Options\" preference; at first start Description and IPAddress, which check "
            "each machine's remote registry");
    // Added as a function, so providerGiven tells a provider the user gave apart from the default.
    command->add_option_function<std::string>(
        "--provider",
        [options](const std::string& provider) {
          options->provider = provider;
          options->providerGiven = true;
        },
        "The network provider (default: the LAN Manager provider's name)");
    // Like the other commands, the callback only stores the closure, and RunScan runs after
    // parsing.
    command->callback([&chosen, &context, options] {
      chosen = [&context, options] { return RunScan(context, *options); };
    });
    return std::make_pair(command, options);
  };
  add("network",
      "The whole network: every provider, domain and machine of the browse list; the machines "
      "found replace those of the file",
      ScanKind::Network);
  // Takes the pair the lambda returned, so the domain subcommand can get its required NAME.
  auto [domain, domainOptions] =
      add("domain",
          "One domain: its machines replace the file's machines of that domain, one at a time; "
          "other domains and machines that left the network stay",
          ScanKind::Domain);
  domain->add_option("NAME", domainOptions->domain, "The domain or workgroup")->required();
  auto [range, rangeOptions] =
      add("range",
          "An IPv4 address range, octet by octet: each address with a reverse name gives a "
          "machine (its first label, upper-cased); the machines found replace the file's",
          ScanKind::Range);
  range->add_option("FROM", rangeOptions->from, "First address")->required();
  range->add_option("TO", rangeOptions->to, "Last address")->required();
  // Set before the option is added, so capture_default_str shows kDefaultDomain in the help.
  rangeOptions->domain = kDefaultDomain;
  range->add_option("--domain", rangeOptions->domain, "Domain the machines are recorded in")
      ->capture_default_str();
  // Comma-separated, so --ignore A,B gives two addresses.
  range->add_option("--ignore", rangeOptions->ignore, "Addresses not to look up")->delimiter(',');
  auto [fetch, fetchOptions] =
      add("fetch",
          "Add the machines of a domain (or of every domain of the provider) that the file "
          "lacks, and list what was fetched",
          ScanKind::Fetch);
  fetch->add_option("DOMAIN", fetchOptions->domain,
                    "The domain (default: every domain of the provider)");
  fetch->add_option("--days", fetchOptions->days,
                    "Also rescan the known machines scanned more than N days ago");
}

// lab needs its one subcommand, generate; --machines and --seed show their defaults in the help,
// and DIR is required.
void AddLabCommands(CLI::App& app, Command& chosen, CliContext& context) {
  CLI::App* group =
      app.add_subcommand("lab", "Simulated networks")->fallthrough()->require_subcommand(1);
  auto generate = std::make_shared<LabGenerateOptions>();
  CLI::App* command =
      group->add_subcommand("generate", "Write a new lab into an empty folder")->fallthrough();
  command->add_option("--machines", generate->machines, "Number of machines")
      ->capture_default_str();
  command->add_option("--seed", generate->seed, "The same seed and size give the same lab")
      ->capture_default_str();
  command->add_option("DIR", generate->folder, "Folder to write the lab into")->required();
  command->callback([&chosen, &context, generate] {
    chosen = [&context, generate] { return GenerateLabCommand(context, *generate); };
  });
}

}  // namespace

// Commands read standard input through this, so a caller can pass its own stream; a null stream
// means std::cin.
std::istream& CliContext::input() const {
  return in ? *in : std::cin;
}

namespace {

/// A script reading standard output learns of the error as of any other outcome.
void PrintJsonError(std::ostream& out, std::string_view message) {
  // The exit code in the document is always kExitBadInput, which every caller of this function
  // returns.
  out << nlohmann::ordered_json{{"error", message}, {"exitCode", kExitBadInput}}.dump(2) << '\n';
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool progressBar, std::istream* in, bool inputIsTerminal) {
  // global starts default-constructed and is filled by the top-level options during parsing; the
  // other fields come from RunCli's arguments.
  CliContext context{{}, args, out, err, progressBar, in, inputIsTerminal};
  CLI::App app{
      "Linkwright's headless runner: creates and removes shortcuts on many machines "
      "of a (simulated) Windows network.",
      "linkwright-cli"};
  // Exactly one top-level command must be given; none at all is a parse error.
  app.require_subcommand(1);
  app.formatter(std::make_shared<RunnerFormatter>());
  app.footer(std::string(kExitCodes) + "\n");
  app.add_option("--lab", context.global.labFolder,
                 "The lab folder to run on (default: $LINKWRIGHT_LAB)");
  // Only lab or smb are accepted, in any letter case.
  app.add_option("--network", context.global.network, std::string(kNetworkOptionHelp))
      ->check(CLI::IsMember({"lab", "smb"}, CLI::ignore_case));
  app.add_option("--program-dir", context.global.programFolder,
                 "Folder of \"Database\" and the alternate credentials (default: the "
                 "executable's folder when writable, else the user's data folder)");
  app.add_option("--config-dir", context.global.configFolder,
                 "Folder of the stored settings (default: the user's configuration folder)");
  // Stored in context.global.json for the commands; RunCli also scans args for it itself before
  // parsing.
  app.add_flag("--json", context.global.json, "One JSON document on stdout, nothing else");
  // --version ends parsing with a CLI11 exit whose code is 0, handled below as success.
  app.set_version_flag("--version", "linkwright-cli " + std::string(kProgramVersion),
                       "Print the program's version and exit");
  // A wrapper script may set a folder that the user's own option then overrides.
  for (CLI::Option* option : app.get_options())
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // Set by the callback of whichever command the parse selects, and empty until then.
  Command chosen;
  // The three action commands differ only in their name, help and keyword.
  AddActionCommand(app, "create", "Create the shortcut of a definition on every queued machine",
                   kCreateShortcutKeyword, chosen, context);
  AddActionCommand(app, "remove", "Remove the shortcut of a definition from every queued machine",
                   kRemoveShortcutKeyword, chosen, context);
  AddActionCommand(app, "fetch", "Fetch the deployment variables of every queued machine",
                   kFetchVariablesKeyword, chosen, context);
  AddReapplyCommand(app, chosen, context);
  AddDefinitionCommands(app, chosen, context);
  AddCredentialCommands(app, chosen, context);
  AddQueueCommands(app, chosen, context);
  AddLabCommands(app, chosen, context);
  AddTreeCommand(app, chosen, context);
  AddScanCommands(app, chosen, context);

  // The pointers point into args, which stays alive for the whole parse.
  std::vector<const char*> argv;
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  // CLI11 takes the first entry as the program name, so an empty list gets one; the parse then
  // fails for lack of a command.
  if (argv.empty()) argv.push_back("linkwright-cli");
  // Asked before parsing, since a parse error stops before the flag is read.
  const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
  try {
    // The selected subcommand's callback runs during this call and sets chosen; the top-level
    // options are stored in context.global.
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    // Help and version requests arrive as parse errors with exit code 0; app.exit prints them, and
    // the run ends successfully.
    if (error.get_exit_code() == 0) {
      app.exit(error, out, err);
      return kExitSuccess;
    }
    // app.exit writes the parse error to err; with --json a JSON document follows on out.
    app.exit(error, out, err);
    if (json) PrintJsonError(out, error.what());
    return kExitBadInput;
  }
  // No command callback stored a closure, so there is nothing to run.
  if (!chosen) return kExitBadInput;
  try {
    // The command's own exit code is returned as it is.
    return chosen();
  } catch (const std::exception& error) {
    // UsageError and anything else the command could not work with.
    err << "linkwright-cli: " << error.what() << '\n';
    if (json) PrintJsonError(out, error.what());
  }
  // Reached only after a command threw.
  return kExitBadInput;
}

}  // namespace lw::app::cli
