// Measures how a run scales with its workers: a generated lab of many machines whose every remote
// call costs a real round trip, one create run per worker count, and for each the throughput
// against the ideal the round trips allow.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/results/RunTables.h"
#include "app/run/RunController.h"
#include "definitions/DemoDefinition.h"
#include "engine/credentials/AltCredentials.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tools/labgen/LabGenerator.h"
#include "tools/labgen/LabSettings.h"

namespace lw::bench {
namespace {

/// A view that only waits for the end of the run.
class QuietView : public app::RunView {
 public:
  void RunStarted(std::string_view, bool, int) override {}
  void StatusPane(std::string_view) override {}
  void LiveResult(std::string_view, std::string_view, int, std::string_view) override {}
  void MultiTaskingResult(std::string_view, std::string_view, int, std::string_view) override {}
  void VariableRow(std::string_view, std::string_view, std::string_view,
                   std::string_view) override {}
  void Progress(int) override {}
  void ProcessingLabel(std::string_view) override {}
  void WorkerStarted(std::string_view, std::string_view) override {}
  void WorkerReaped(std::string_view, std::string_view) override {}
  void RunEnded() override {}
};

struct Figures {
  double seconds = 0;
  double machinesPerSecond = 0;
  double roundTripsPerMachine = 0;
  double idealMachinesPerSecond = 0;
  std::size_t failed = 0;
  std::map<std::string, int> failReasons;
};

/// One create run over every machine of the lab but the administrator's own.
Figures RunOnce(const std::filesystem::path& labFolder, const std::filesystem::path& scratch,
                int workers) {
  auto platform =
      platform::CreatePlatform({labFolder.string(), (scratch / "config").string(), {"bench"}});
  platform::lab::Lab& lab = *platform->lab;
  tables::Table queue(app::MachineQueueFields());
  tables::Table status(app::StatusQueueFields());
  tables::Table failed(app::FailedComputersFields());
  tables::Table credentials(engine::AltCredentialFields());
  const auto& config = lab.config();
  std::vector<const platform::lab::MachineConfig*> machines;
  for (const auto& machine : config.machines)
    if (machine.name != config.localComputer) machines.push_back(&machine);
  for (const auto* machine : machines)
    app::AppendQueueRow(queue, "Microsoft Windows Network", machine->domain, machine->name);

  app::TaskQueue owner;
  QuietView view;
  app::RunController run(*platform, {queue, status, failed, credentials}, owner, view);
  app::RunRequest request;
  request.keyword = "CREATESHORTCUT";
  request.shortcutName = "Notepad Link";
  request.specialFolder = "rsfDeskTop";
  request.definition = definitions::DemoNormalDefinitionRecord();
  request.settings.multiThreads = workers;
  request.settings.liveResults = false;

  lab.ResetCounts();
  const auto start = std::chrono::steady_clock::now();
  run.Start(request);
  owner.RunUntil([&run] { return !run.ProcessingActive(); });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The ideal: every worker always busy with nothing but round trips.
  double roundTrips = 0;
  double roundTripSeconds = 0;
  for (const auto* machine : machines) {
    const double calls = static_cast<double>(lab.Counts(machine->name).Total());
    roundTrips += calls;
    roundTripSeconds += calls * machine->rttMs * config.timeScale / 1000.0;
  }
  Figures figures;
  figures.seconds = seconds;
  figures.machinesPerSecond = static_cast<double>(machines.size()) / seconds;
  figures.roundTripsPerMachine = roundTrips / static_cast<double>(machines.size());
  figures.idealMachinesPerSecond =
      workers * static_cast<double>(machines.size()) / roundTripSeconds;
  figures.failed = failed.RecordCount();
  for (std::size_t row = 0; row < failed.RecordCount(); ++row)
    ++figures.failReasons[failed.TextAt(row, app::kFailReasonField)];
  return figures;
}

}  // namespace
}  // namespace lw::bench

int main(int argc, char** argv) {
  CLI::App cli{"Measures run throughput on a generated lab with real round-trip times."};
  int machines = 1000;
  double rttMs = 5;
  std::vector<int> workerCounts = {1, 10, 30};
  std::string folder;
  cli.add_option("--machines", machines, "Machines of the generated lab")
      ->check(CLI::Range(2, 100000));
  cli.add_option("--rtt", rttMs, "Mean round-trip time in milliseconds")
      ->check(CLI::PositiveNumber);
  cli.add_option("--workers", workerCounts, "Worker counts to measure")->check(CLI::Range(1, 30));
  cli.add_option("--folder", folder, "Folder for the scratch lab (default: the temp folder)");
  CLI11_PARSE(cli, argc, argv);

  // Only this subfolder is ever removed, whatever folder was given.
  const std::filesystem::path scratch =
      (folder.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(folder)) /
      "linkwright-bench";
  lw::labgen::LabSettings settings;
  settings.machines = machines;
  settings.seed = 7;
  settings.timeScale = 1;
  settings.meanRttMs = rttMs;
  // Offline machines wait out the ping time-out, which says nothing about the pipeline's speed.
  settings.offlineFraction = 0;

  std::printf("%-8s %10s %12s %18s %14s %8s %7s\n", "workers", "wall s", "machines/s",
              "round trips/mach.", "ideal mach./s", "ratio", "failed");
  for (const int workers : workerCounts) {
    // A fresh lab each time, so every run writes its links into clean folders.
    std::filesystem::remove_all(scratch);
    lw::labgen::GenerateLab(settings, scratch / "lab");
    const lw::bench::Figures figures = lw::bench::RunOnce(scratch / "lab", scratch, workers);
    std::printf("%-8d %10.2f %12.2f %18.1f %14.2f %8.3f %7zu\n", workers, figures.seconds,
                figures.machinesPerSecond, figures.roundTripsPerMachine,
                figures.idealMachinesPerSecond,
                figures.machinesPerSecond / figures.idealMachinesPerSecond, figures.failed);
    for (const auto& [reason, count] : figures.failReasons)
      std::printf("         %5d x %s\n", count, reason.c_str());
    std::fflush(stdout);
  }
  std::filesystem::remove_all(scratch);
  return 0;
}
