// Measures how a run scales with its workers: a generated lab of many machines whose every remote
// call costs a real round trip, one run per worker count on the same lab, and for each the
// throughput against the ideal the round trips allow, the round trips per machine by facility,
// by call and by kind of machine, and the CPU time per machine along the queue. With offline
// machines it also runs the answering machines alone, so one run shows what the offline ones
// cost, with the queue's bulk echo and without it.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/results/RunTables.h"
#include "app/run/RunController.h"
#include "definitions/DemoDefinition.h"
#include "engine/credentials/AltCredentials.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "platform/lab/generator/LabGenerator.h"
#include "platform/lab/generator/LabSettings.h"
#include "tools/bench/BenchReport.h"

namespace lw::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double seconds = 0;
  double cpuSeconds = 0;
  double machinesPerSecond = 0;
  double roundTripsPerMachine = 0;
  double idealMachinesPerSecond = 0;
  double idealWithOvershoot = 0;
  std::size_t failed = 0;
  RoundTripReport roundTrips;
  std::vector<double> cpuSecondsAtEnd;
};

/// How much longer than asked a sleep of `ms` lasts on this host, on average.
double SleepOvershootMs(double ms) {
  if (ms <= 0) return 0;
  constexpr int kSamples = 100;
  const auto start = Clock::now();
  for (int i = 0; i < kSamples; ++i)
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return took / kSamples - ms;
}

/// Which machines a run takes, and whether the queue is echoed at once.
struct RunChoice {
  bool answeringOnly = false;
  bool queueEcho = true;
  std::string keyword = "CREATESHORTCUT";
};

/// One run over every machine of the lab but the administrator's own (or only those that answer
/// echo).
Figures RunOnce(const std::filesystem::path& labFolder, const std::filesystem::path& scratch,
                int workers, double timeScale, double overshootPerMs, RunChoice choice) {
  platform::PlatformOptions options;
  options.labFolder = labFolder.string();
  options.configFolder = (scratch / "config").string();
  options.commandLine = {"bench"};
  auto platform = platform::CreatePlatform(options);
  platform::lab::Lab& lab = *platform->lab;
  lab.SetTimeScale(timeScale);
  tables::Table queue(app::MachineQueueFields());
  tables::Table status(app::StatusQueueFields());
  tables::Table failed(app::FailedComputersFields());
  tables::Table credentials(engine::AltCredentialFields());
  const auto& config = lab.config();
  std::vector<const platform::lab::MachineConfig*> machines;
  for (const auto& machine : config.machines)
    if (machine.name != config.localComputer && (machine.ping || !choice.answeringOnly))
      machines.push_back(&machine);
  for (const auto* machine : machines)
    app::AppendQueueRow(queue, "Microsoft Windows Network", machine->domain, machine->name);

  app::TaskQueue owner;
  TimingView view;
  app::RunController run(*platform, {queue, status, failed, credentials}, owner, view);
  app::RunRequest request;
  request.keyword = choice.keyword;
  request.shortcutName = "Notepad Link";
  request.specialFolder = "rsfDeskTop";
  request.definition = definitions::DemoNormalDefinitionRecord();
  request.settings.multiThreads = workers;
  request.settings.liveResults = false;
  request.queueEcho = choice.queueEcho;

  lab.ResetCounts();
  const double cpuStart = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  const auto start = Clock::now();
  run.Start(request);
  owner.RunUntil([&run] { return !run.ProcessingActive(); });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  Figures figures;
  figures.cpuSeconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC - cpuStart;
  for (double& at : view.cpuSecondsAtEnd)
    at -= cpuStart;
  figures.cpuSecondsAtEnd = std::move(view.cpuSecondsAtEnd);
  std::set<std::string> failedNames;
  for (std::size_t row = 0; row < failed.RecordCount(); ++row) {
    ++figures.roundTrips.failReasons[failed.TextAt(row, app::kFailReasonField)];
    failedNames.insert(failed.TextAt(row, app::kMachineNameField));
  }
  figures.failed = failedNames.size();

  // The ideal: every worker always busy with nothing but round trips (a slow share's extra
  // delay counts as part of its round trips).
  const auto count = static_cast<double>(machines.size());
  double roundTrips = 0;
  double roundTripSeconds = 0;
  for (const auto* machine : machines) {
    const platform::lab::CallCounts counts = lab.Counts(machine->name);
    const double calls = static_cast<double>(counts.Total());
    roundTrips += calls;
    roundTripSeconds += calls * machine->rttMs * timeScale / 1000.0 +
                        static_cast<double>(counts[platform::lab::Facility::Files]) *
                            machine->faults.slowShareMs / 1000.0;
    for (std::size_t f = 0; f < platform::lab::kFacilityCount; ++f) {
      figures.roundTrips
          .byFacility[platform::lab::FacilityName(static_cast<platform::lab::Facility>(f))] +=
          static_cast<double>(counts.calls[f]) / count;
    }
    const char* kind = failedNames.contains(machine->name) ? "failed"
                       : machine->interactiveUser          ? "user logged on"
                                                           : "last user's hive loaded";
    figures.roundTrips.byKind[kind].Add(counts.Total());
  }
  for (const auto& [call, calls] : lab.CallsByName())
    figures.roundTrips.byCall[call] = static_cast<double>(calls) / count;
  figures.seconds = seconds;
  figures.roundTrips.bulkEchoesPerMachine = static_cast<double>(lab.BulkEchoes()) / count;
  figures.machinesPerSecond = count / seconds;
  figures.roundTripsPerMachine = roundTrips / count;
  if (roundTripSeconds > 0) {
    figures.idealMachinesPerSecond = workers * count / roundTripSeconds;
    figures.idealWithOvershoot = workers * count / (roundTripSeconds * (1 + overshootPerMs));
  }
  return figures;
}

void PrintDetails(const Figures& figures) {
  PrintRoundTrips(figures.roundTrips);
  // CPU per machine along the queue, in tenths: a cost that grows with the position shows here.
  const std::size_t n = figures.cpuSecondsAtEnd.size();
  if (n >= 10) {
    std::printf("  CPU ms per machine by tenth of the queue:");
    double before = 0;
    for (int tenth = 1; tenth <= 10; ++tenth) {
      const std::size_t last = n * tenth / 10 - 1;
      const std::size_t first = n * (tenth - 1) / 10;
      const double at = figures.cpuSecondsAtEnd[last];
      std::printf(" %.2f", (at - before) * 1000.0 / static_cast<double>(last + 1 - first));
      before = at;
    }
    std::printf("\n");
  }
  PrintFailReasons(figures.roundTrips);
}

}  // namespace
}  // namespace lw::bench

int main(int argc, char** argv) {
  CLI::App cli{"Measures run throughput on a generated lab with real round-trip times."};
  int machines = 1000;
  double rttMs = 5;
  double timeScale = 1;
  std::uint64_t seed = 7;
  std::vector<int> workerCounts = {1, 10, 30};
  std::string folder;
  std::string labFolder;
  cli.add_option("--machines", machines, "Machines of the generated lab")
      ->check(CLI::Range(2, 100000));
  cli.add_option("--seed", seed, "Seed of the generated lab")->capture_default_str();
  cli.add_option("--rtt", rttMs, "Mean round-trip time in milliseconds")
      ->check(CLI::PositiveNumber);
  cli.add_option("--time-scale", timeScale,
                 "Multiplies every round trip: 1 real time, 0 no waiting (CPU cost alone)")
      ->check(CLI::Range(0.0, 100.0))
      ->capture_default_str();
  cli.add_option("--workers", workerCounts, "Worker counts to measure")->check(CLI::Range(1, 30));
  cli.add_option("--folder", folder, "Folder for the scratch lab (default: the temp folder)");
  cli.add_option("--lab", labFolder,
                 "Run on this lab instead of generating one (its links are overwritten)");
  double offlinePercent = 0;
  cli.add_option("--offline", offlinePercent,
                 "Percent of the generated machines that never answer; each worker count then "
                 "also runs the answering machines alone (with --lab: any value above 0 asks "
                 "for that on the lab's own offline machines)")
      ->check(CLI::Range(0.0, 100.0));
  std::string echoMode;
  cli.add_option("--queue-echo", echoMode,
                 "on: the queue is echoed at once when a run starts; off: every worker pings its "
                 "own machine; both (the default with --offline): each run both ways")
      ->check(CLI::IsMember({"on", "off", "both"}));
  CLI11_PARSE(cli, argc, argv);
  const bool comparing = offlinePercent > 0;
  if (echoMode.empty()) echoMode = comparing ? "both" : "on";
  std::vector<bool> echoChoices;
  if (echoMode != "off") echoChoices.push_back(true);
  if (echoMode != "on") echoChoices.push_back(false);

  // Only this subfolder is ever removed, whatever folder was given.
  const std::filesystem::path scratch =
      (folder.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(folder)) /
      "linkwright-bench";
  std::filesystem::path lab = labFolder;
  if (lab.empty()) {
    lw::labgen::LabSettings settings;
    settings.machines = machines;
    settings.seed = seed;
    settings.timeScale = 1;
    settings.meanRttMs = rttMs;
    // Offline machines wait out the ping time-out: only what --offline asks for.
    settings.offlineFraction = offlinePercent / 100.0;
    // One lab for every worker count: generating a large one takes longer than running on it.
    std::filesystem::remove_all(scratch);
    lab = scratch / "lab";
    lw::labgen::GenerateLab(settings, lab);
  }

  // The lab's sleeps last longer than asked; the second ratio takes that as part of the ideal.
  const double overshootMs = lw::bench::SleepOvershootMs(rttMs * timeScale);
  const double overshootPerMs = timeScale > 0 ? overshootMs / (rttMs * timeScale) : 0;
  std::printf("time scale %g, sleep overshoot %.2f ms per %.2f ms asked\n", timeScale, overshootMs,
              rttMs * timeScale);
  std::printf("%-8s %-10s %-5s %10s %12s %12s %18s %14s %8s %10s %7s\n", "workers", "queue", "echo",
              "wall s", "machines/s", "CPU ms/mach.", "round trips/mach.", "ideal mach./s", "ratio",
              "ratio+over", "failed");
  // The runs of a comparison each start with no link on any machine: the first run's links would
  // otherwise leave the later runs only links to find unchanged, lighter work than writing them.
  // An untimed remove with instant round trips takes them away again.
  bool linksWritten = false;
  const auto labForRun = [&] {
    if (comparing && linksWritten)
      lw::bench::RunOnce(lab, scratch, 30, 0, 0, {false, true, "REMOVESHORTCUT"});
    linksWritten = true;
    return lab;
  };
  for (const int workers : workerCounts) {
    std::vector<std::string> ratios;
    for (const bool queueEcho : echoChoices) {
      double wholeSeconds = 0;
      for (const bool answeringOnly :
           comparing ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
        const lw::bench::Figures figures = lw::bench::RunOnce(
            labForRun(), scratch, workers, timeScale, overshootPerMs, {answeringOnly, queueEcho});
        const double ideal = figures.idealMachinesPerSecond;
        std::printf(
            "%-8d %-10s %-5s %10.2f %12.2f %12.3f %18.1f %14.2f %8.3f %10.3f %7zu\n", workers,
            answeringOnly ? "answering" : "all", queueEcho ? "bulk" : "own", figures.seconds,
            figures.machinesPerSecond,
            figures.cpuSeconds * 1000.0 / static_cast<double>(figures.cpuSecondsAtEnd.size()),
            figures.roundTripsPerMachine, ideal,
            ideal > 0 ? figures.machinesPerSecond / ideal : 0.0,
            ideal > 0 ? figures.machinesPerSecond / figures.idealWithOvershoot : 0.0,
            figures.failed);
        if (!answeringOnly) {
          wholeSeconds = figures.seconds;
          lw::bench::PrintDetails(figures);
        } else {
          char text[96];
          std::snprintf(text, sizeof text, "%.3f with %s echo", wholeSeconds / figures.seconds,
                        queueEcho ? "the queue's bulk" : "each worker's own");
          ratios.push_back(text);
        }
        std::fflush(stdout);
      }
    }
    if (!ratios.empty()) {
      std::printf("%-8d whole queue / answering machines alone:", workers);
      for (const std::string& ratio : ratios)
        std::printf("  %s", ratio.c_str());
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  if (labFolder.empty()) std::filesystem::remove_all(scratch);
  return 0;
}
