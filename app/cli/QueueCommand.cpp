/*
 * Writes a machine queue file, under a lock on the output file. It first loads the existing rows
 * when asked. It then appends machines from the positional names, the address range and the whole
 * lab, in that order. It drops the domains of a machine file onto the queue, then saves and
 * reports the row count. Every input problem and a failed save surface as usage errors.
 */
#include "app/cli/QueueCommand.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <ostream>

#include "app/cli/MachineQueue.h"
#include "app/cli/StoreLock.h"
#include "app/cli/TreeCommand.h"
#include "app/results/RunTables.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "platform/lab/Lab.h"
#include "tables/FieldValue.h"

namespace lw::app::cli {
namespace {

std::string LabFolder(const CliContext& context) {
  // The --lab option wins over the environment variable; an empty variable counts as unset.
  if (!context.global.labFolder.empty()) return context.global.labFolder;
  const char* fromEnvironment = std::getenv("LINKWRIGHT_LAB");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  throw UsageError("--all-lab-machines needs a lab: give --lab DIR or set LINKWRIGHT_LAB");
}

/// Drops the domains of the machine file (all of them, or those named `domain` under any
/// provider) onto the queue.
void DropMachineFile(tables::Table& queue, const QueueAddOptions& options, std::ostream& err) {
  discovery::MachineTable machines;
  LoadMachineFile(machines, options.fromNml, err);
  discovery::MachineTree tree;
  // The roots of the built tree are providers and their children are domains; the domain name is
  // matched ignoring letter case.
  discovery::BuildTree(machines, tree, {});
  std::vector<discovery::NodeId> domains;
  for (const discovery::NodeId provider : tree.Roots()) {
    for (const discovery::NodeId domain : tree.Children(provider)) {
      if (!options.domainGiven ||
          tables::EqualsIgnoringCase(tree.Node(domain).caption, options.domain))
        domains.push_back(domain);
    }
  }
  // Without a given domain, a file with no domains just adds nothing; with one, finding no match
  // is an error.
  if (options.domainGiven && domains.empty())
    throw UsageError(options.fromNml + " holds no machine of the domain " + options.domain);
  discovery::DropMachines(machines, tree, domains, queue);
}

}  // namespace

int AddToQueueFile(CliContext& context, const QueueAddOptions& options) {
  tables::Table queue(MachineQueueFields());
  // Held until the function returns, so it covers the load, the additions and the save.
  const StoreLock lock(options.outFile);
  // Without --append, or when the file does not exist yet, the queue starts empty and the save
  // replaces any earlier contents.
  if (options.append && std::filesystem::exists(options.outFile))
    LoadMachineQueueFile(queue, options.outFile);
  // The row count before any addition. The count after the drop minus this gives the number added:
  // 4 loaded and 10 saved prints 6 added.
  const std::size_t before = queue.RecordCount();

  std::vector<QueuedMachine> machines;
  for (const std::string& text : options.machines)
    machines.push_back(ParseMachineArgument(text, options.domain));
  // The command line takes exactly two values for --range, so any other size means it was not
  // given.
  if (options.range.size() == 2) {
    for (const std::string& address : WalkIpv4Range(options.range[0], options.range[1]))
      machines.push_back(ParseMachineArgument(address, options.domain));
  }
  if (options.allLabMachines) {
    std::shared_ptr<platform::lab::Lab> lab;
    // Only LabError is turned into a usage error here; the usage error LabFolder throws passes
    // through as it is.
    try {
      lab = platform::lab::Lab::Load(LabFolder(context));
    } catch (const platform::lab::LabError& error) {
      throw UsageError(std::string("the lab does not load: ") + error.what());
    }
    const std::vector<QueuedMachine> all = LabMachines(*lab);
    machines.insert(machines.end(), all.begin(), all.end());
  }
  AppendMachines(queue, machines);
  if (!options.fromNml.empty()) DropMachineFile(queue, options, context.err);
  try {
    queue.SaveToFile(options.outFile);
  } catch (const std::exception& error) {
    throw UsageError(options.outFile + ": cannot be written (" + error.what() + ")");
  }
  if (!context.global.json)
    context.out << "Wrote " << queue.RecordCount() << " machine(s) ("
                << queue.RecordCount() - before << " added) to " << options.outFile << '\n';
  else
    context.out << nlohmann::ordered_json{{"file", options.outFile},
                                          {"machines", queue.RecordCount()}}
                       .dump(2)
                << '\n';
  return kExitSuccess;
}

}  // namespace lw::app::cli
