// What a run costs on the wire against real machines over the SMB backend: the same create the
// lab benchmark runs (the demo definition), on the machines named, with the SMB2 round trips
// counted from the packets themselves (SmbWireCounter) and printed in the lab benchmark's table,
// by facility, by call and by kind of machine. Run it inside the network the machines are in;
// the Samba test network: scripts/samba-network.sh exec DIR -- linkwright-smb-bench ... .
#include <arpa/inet.h>
#include <netdb.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/results/RunTables.h"
#include "app/run/RunController.h"
#include "definitions/DemoDefinition.h"
#include "engine/credentials/AltCredentials.h"
#include "platform/Platform.h"
#include "tools/bench/BenchReport.h"
#include "tools/bench/SmbWireCounter.h"

namespace lw::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Turns a machine name into dotted IPv4 text, the form Snapshot's keys take, and uses only the
// first IPv4 result. When resolution fails the name comes back unchanged, and it then matches a
// key only if it already was an address.
std::string AddressOf(const std::string& machine) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(machine.c_str(), nullptr, &hints, &found) != 0 || !found) return machine;
  char text[INET_ADDRSTRLEN] = "";
  ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof text);
  ::freeaddrinfo(found);
  return text;
}

}  // namespace
}  // namespace lw::bench

int main(int argc, char** argv) {
  using namespace lw;
  CLI::App cli{"Counts the SMB2 round trips of a run over the SMB backend, per machine."};
  std::vector<std::string> machines;
  std::string domain = "WORKGROUP";
  std::string user;
  std::string clientConfiguration;
  std::string action = "create";
  int workers = 4;
  std::string folder;
  // Each machine becomes one queue row, in the order given.
  cli.add_option("MACHINES", machines, "The machines (names or addresses)")->required();
  cli.add_option("--domain", domain, "Domain the machines are queued in")->capture_default_str();
  cli.add_option("--user", user,
                 "DOMAIN\\user to log on as; the password is the first line of "
                 "standard input")
      ->required();
  cli.add_option("--client-conf", clientConfiguration, "An SMB client configuration to read");
  cli.add_option("--action", action, "create or remove")
      ->check(CLI::IsMember({"create", "remove"}))
      ->capture_default_str();
  cli.add_option("--workers", workers, "Machines processed at once")->check(CLI::Range(1, 30));
  cli.add_option("--folder", folder, "Scratch folder (default: the temp folder)");
  CLI11_PARSE(cli, argc, argv);

  std::string password;
  // Reads the password from standard input, so it never appears on the command line.
  std::getline(std::cin, password);
  platform::SmbPlatformOptions smb;
  // Splits at the first backslash. "LAB\admin" gives domain "LAB" and user "admin"; with no
  // backslash the whole text is the user and the domain is empty. The logon domain is unrelated to
  // --domain, which only fills the queue rows.
  const std::size_t slash = user.find('\\');
  smb.domain = slash == std::string::npos ? "" : user.substr(0, slash);
  smb.user = slash == std::string::npos ? user : user.substr(slash + 1);
  smb.password = password;
  smb.clientConfiguration = clientConfiguration;
  // Only the config subfolder is created here, and nothing in this program removes the scratch
  // folder afterwards.
  const std::filesystem::path scratch =
      (folder.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(folder)) /
      "linkwright-smb-bench";
  std::filesystem::create_directories(scratch / "config");
  platform::PlatformOptions options;
  options.configFolder = (scratch / "config").string();
  options.commandLine = {"linkwright-smb-bench"};
  options.smb = smb;
  auto platform = platform::CreatePlatform(options);
  // The SMB platform also becomes the default platform before the run controller is built.
  platform::SetDefaultPlatform(platform);

  tables::Table queue(app::MachineQueueFields());
  tables::Table status(app::StatusQueueFields());
  tables::Table failed(app::FailedComputersFields());
  tables::Table credentials(engine::AltCredentialFields());
  for (const std::string& machine : machines)
    app::AppendQueueRow(queue, "Microsoft Windows Network", domain, machine);
  app::TaskQueue owner;
  bench::TimingView view;
  app::RunController run(*platform, {queue, status, failed, credentials}, owner, view);
  app::RunRequest request;
  // --action was checked against create and remove, so any value that is not "create" here means
  // remove.
  request.keyword = action == "create" ? "CREATESHORTCUT" : "REMOVESHORTCUT";
  request.shortcutName = "Notepad Link";
  request.specialFolder = "rsfDeskTop";
  request.definition = definitions::DemoNormalDefinitionRecord();
  request.settings.multiThreads = workers;
  request.settings.liveResults = false;

  // Starts before the run, so the run's first negotiate and session setup are seen. Without a raw
  // socket the program exits with 2 before any traffic is sent.
  bench::SmbWireCounter counter;
  std::string error;
  if (!counter.Start(error)) {
    std::fprintf(stderr, "linkwright-smb-bench: %s\n", error.c_str());
    return 2;
  }
  // std::clock measures the whole process, so the counter thread's packet parsing is included in
  // the CPU time.
  const double cpuStart = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  const auto start = bench::Clock::now();
  run.Start(request);
  // Pumps the owner task queue on this thread until the controller reports that processing is no
  // longer active.
  owner.RunUntil([&run] { return !run.ProcessingActive(); });
  const double seconds = std::chrono::duration<double>(bench::Clock::now() - start).count();
  const double cpuSeconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC - cpuStart;
  // Stop joins the listening thread, so the snapshot taken after it is final.
  counter.Stop();
  const auto counts = counter.Snapshot();

  // A machine with several failed rows counts once in failedNames, while failReasons counts every
  // row.
  std::set<std::string> failedNames;
  std::map<std::string, int> failReasons;
  for (std::size_t row = 0; row < failed.RecordCount(); ++row) {
    failedNames.insert(failed.TextAt(row, app::kMachineNameField));
    ++failReasons[failed.TextAt(row, app::kFailReasonField)];
  }
  // Only a status starting with "No Interactive Logon" marks a machine as having the last user's
  // hive loaded.
  std::set<std::string> hiveLoaded;
  for (std::size_t row = 0; row < status.RecordCount(); ++row)
    if (status.TextAt(row, app::kStatusField).starts_with("No Interactive Logon"))
      hiveLoaded.insert(status.TextAt(row, app::kMachineNameField));

  bench::RoundTripReport report;
  // Averages divide by every machine named, including ones with no traffic seen. For example, 30,
  // 36 and 0 round trips give 22 per machine.
  const auto count = static_cast<double>(machines.size());
  double total = 0;
  for (const std::string& machine : machines) {
    // Two names that resolve to the same address read the same entry, and both add it to the
    // totals.
    const auto found = counts.find(bench::AddressOf(machine));
    const bench::SmbWireCounter::Counts none;
    const bench::SmbWireCounter::Counts& wire = found == counts.end() ? none : found->second;
    total += static_cast<double>(wire.roundTrips);
    for (const auto& [facility, calls] : wire.byFacility)
      report.byFacility[facility] += static_cast<double>(calls) / count;
    for (const auto& [call, calls] : wire.byCall)
      report.byCall[call] += static_cast<double>(calls) / count;
    // A failed machine is classed as failed even if its status also shows a loaded hive.
    const char* kind = failedNames.contains(machine)  ? "failed"
                       : hiveLoaded.contains(machine) ? "last user's hive loaded"
                                                      : "user logged on";
    report.byKind[kind].Add(wire.roundTrips);
  }
  report.failReasons = failReasons;
  // Uses the same columns as the lab benchmark. The ideal and ratio columns depend on known
  // round-trip times, so they are printed as "-".
  std::printf("%-8s %-10s %-5s %10s %12s %12s %18s %14s %8s %10s %7s\n", "workers", "queue", "echo",
              "wall s", "machines/s", "CPU ms/mach.", "round trips/mach.", "ideal mach./s", "ratio",
              "ratio+over", "failed");
  std::printf("%-8d %-10s %-5s %10.2f %12.2f %12.3f %18.1f %14s %8s %10s %7zu\n", workers,
              "smb wire", "bulk", seconds, count / seconds, cpuSeconds * 1000.0 / count,
              total / count, "-", "-", "-", failedNames.size());
  bench::PrintRoundTrips(report);
  return 0;
}
