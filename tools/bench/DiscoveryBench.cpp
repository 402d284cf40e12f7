// Measures the machine tree's data side on a generated table: building the tree of many machines
// with all their details, bringing it up to date for a batch of changed machines, and saving,
// loading and merging the machine file (.nml). Then scans a generated lab with every detail
// option: machines per second, round trips per machine and batches posted to the owner.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/run/OwnerThread.h"
#include "discovery/loaders/TLoadDataSetThread.h"
#include "discovery/loaders/TreeLoaderControl.h"
#include "discovery/tree/TreeBuilder.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "platform/lab/generator/LabGenerator.h"
#include "platform/lab/generator/LabSettings.h"
#include "tables/DateTime.h"

namespace lw::bench {
namespace {

using Clock = std::chrono::steady_clock;

/// Wall time and this process's processor time of one step (the processor time tells the step's
/// own cost on a busy machine).
struct Timer {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();
  std::string Text() const {
    char text[64];
    std::snprintf(text, sizeof text, "%6.3f s wall %6.3f s cpu",
                  std::chrono::duration<double>(Clock::now() - wall).count(),
                  static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
    return text;
  }
};

/// A machine of a generated network: every detail collected, one machine in twenty red.
discovery::MachineRecord GeneratedMachine(int index, int domains, int apps) {
  discovery::MachineRecord r;
  r.flags = (index % 20 == 19) ? (discovery::kContentManualEntry | 0x3FFFE) : 0x7FFFF;
  r.provider = (index % 10 == 9) ? "NetWare Network" : "Microsoft Windows Network";
  r.domain = "DOMAIN" + std::to_string(index % domains);
  r.machine = "PC" + std::to_string(100000 + index);
  r.description = "Desk " + std::to_string(index);
  r.ipAddress = "10." + std::to_string(index / 65536) + "." + std::to_string(index / 256 % 256) +
                "." + std::to_string(index % 256);
  r.timeOfDay = 46000.5;
  r.productId = "55274-640-" + std::to_string(index);
  r.osVersion = (index % 3 == 0) ? "6.1" : "5.1";
  r.servicePack = "Service Pack 3";
  r.installDate = 40000.25;
  r.buildNumber = 2600;
  r.osType = "Professional";
  r.biosSerialNumber = "SN" + std::to_string(index);
  r.monitorType = "Plug and Play Monitor";
  r.physicalMemory = 1048576;
  r.macAddress = "00:0C:29:00:00:00";
  r.computerSystemProductName = "OptiPlex 745";
  r.processor = "Intel Core 2 Duo 2.13 GHz";
  r.currentUsers = "CORP\\user" + std::to_string(index);
  r.scanDate = 46000;
  for (int app = 0; app < apps; ++app)
    r.installedApps += "Application " + std::to_string((index + app * 7) % 97) + "\r\n";
  r.lastUpdateDateTime = 46000.75;
  return r;
}

/// Counts what the owner hears of a loader.
class CountingView : public discovery::TreeLoaderView {
 public:
  void LoaderEnded(const discovery::TBaseDataSetThread&,
                   const discovery::LoaderSummary& ended) override {
    summary = ended;
  }
  discovery::LoaderSummary summary;
};

/// Scans the whole network of a generated lab of `machines` computers (calls instant) with every
/// detail option and prints what it cost.
void ScanGeneratedLab(int machines, const std::filesystem::path& scratch) {
  labgen::LabSettings settings;
  settings.machines = machines;
  settings.timeScale = 0;
  const std::filesystem::path folder = scratch / "lab";
  Timer timer;
  labgen::GenerateLab(settings, folder);
  const std::string generate = timer.Text();

  platform::PlatformOptions options;
  options.labFolder = folder.string();
  options.configFolder = (scratch / "config").string();
  timer = Timer();
  const std::shared_ptr<platform::Platform> platform = platform::CreatePlatform(options);
  platform::SetDefaultPlatform(platform);
  const std::string load = timer.Text();

  discovery::MachineTable table;
  discovery::MachineTree tree;
  const discovery::FilterConditions noFilter;
  app::TaskQueue owner;
  CountingView view;
  platform->lab->ResetCounts();
  timer = Timer();
  const auto began = Clock::now();
  {
    discovery::TreeLoaderControl control(
        table, tree, noFilter,
        [&owner](std::function<void()> task) { owner.Post(std::move(task)); }, view);
    control.Start(std::make_unique<discovery::TLoadDataSetThread>(
        discovery::LoaderContext{*platform, table, discovery::kContentAllDetails, {}}));
    owner.RunUntil([&] { return !control.IsThreadRunning(); });
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const std::string scan = timer.Text();

  const discovery::LoaderSummary& s = view.summary;
  const double written = std::max(1, s.written);
  std::size_t red = 0;
  {
    const auto guard = table.Guard();
    for (std::size_t row = 0; row < table.Count(); ++row)
      red += (table.FlagsAt(row) & discovery::kContentDisconnected) ? 1 : 0;
  }
  const platform::lab::CallCounts calls = platform->lab->TotalCounts();
  std::printf("generate the lab              %s  (%d machines)\n", generate.c_str(), machines);
  std::printf("load the lab                  %s\n", load.c_str());
  std::printf("scan the network, all options %s  (%d of %d machines written, %zu red)\n",
              scan.c_str(), s.written, s.total, red);
  std::printf("machines per second           %.0f  (round trips instant)\n", s.written / seconds);
  std::printf("round trips per machine       %.1f  (browse walk %llu calls in all)\n",
              static_cast<double>(calls.Total()) / written,
              static_cast<unsigned long long>(platform->lab->BrowseCalls()));
  for (std::size_t f = 0; f < platform::lab::kFacilityCount; ++f) {
    if (calls.calls[f] == 0) continue;
    std::printf("  %-27s %.1f\n",
                platform::lab::FacilityName(static_cast<platform::lab::Facility>(f)),
                static_cast<double>(calls.calls[f]) / written);
  }
  std::printf("batches posted to the owner   %zu  (%.0f machines a batch)\n", s.batchesPosted,
              written / static_cast<double>(std::max<std::size_t>(1, s.batchesPosted)));
  std::printf("tree after the scan           %zu nodes\n", tree.NodeCount());
}

}  // namespace
}  // namespace lw::bench

int main(int argc, char** argv) {
  using namespace lw;
  int machines = 10000;
  int domains = 40;
  int apps = 20;
  int batch = 500;
  int scanMachines = 10000;
  CLI::App app{"Times the machine tree and the machine file on a generated table.",
               "linkwright-discovery-bench"};
  app.add_option("--machines", machines, "Machines in the table")->capture_default_str();
  app.add_option("--domains", domains, "Domains they are spread over")->capture_default_str();
  app.add_option("--apps", apps, "Installed applications per machine")->capture_default_str();
  app.add_option("--batch", batch, "Machines changed in the incremental update")
      ->capture_default_str();
  app.add_option("--scan-machines", scanMachines,
                 "Machines of the generated lab scanned with every option (0: no scan; the lab "
                 "takes about 0.8 MB of disk a machine while the benchmark runs)")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  if (machines < 1 || domains < 1 || apps < 0 || batch < 0 || scanMachines < 0) {
    std::fprintf(stderr, "linkwright-discovery-bench: counts must be positive\n");
    return 2;
  }

  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() /
      ("linkwright-discovery-bench-" +
       std::to_string(bench::Clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(scratch);
  const std::filesystem::path file = scratch / "Machines.nml";

  discovery::MachineTable table;
  bench::Timer timer;
  {
    const auto guard = table.Guard();
    tables::ControlsDisabled quiet(table.Table());
    for (int i = 0; i < machines; ++i)
      table.Append(bench::GeneratedMachine(i, domains, apps));
  }
  const std::string fill = timer.Text();

  discovery::MachineTree tree;
  timer = bench::Timer();
  discovery::BuildTree(table, tree, {});
  const std::string build = timer.Text();
  const std::size_t nodes = tree.NodeCount();

  // A loader's batch: every k-th machine rescanned, then the tree brought up to date.
  std::vector<std::int32_t> changed;
  {
    const auto guard = table.Guard();
    const std::vector<std::int32_t> ids = table.Ids();
    const std::size_t step = batch > 0 ? std::max<std::size_t>(1, ids.size() / batch) : 0;
    for (std::size_t i = 0;
         step && i < ids.size() && changed.size() < static_cast<std::size_t>(batch); i += step) {
      discovery::MachineRecord record = *table.Find(ids[i]);
      record.flags ^= discovery::kContentDisconnected;
      table.Update(record);
      changed.push_back(record.id);
    }
  }
  timer = bench::Timer();
  discovery::UpdateTree(table, tree, {}, changed);
  const std::string update = timer.Text();

  timer = bench::Timer();
  table.Save(file);
  const std::string save = timer.Text();
  const auto bytes = std::filesystem::file_size(file);

  discovery::MachineTable loaded;
  timer = bench::Timer();
  {
    const auto guard = loaded.Guard();
    loaded.Load(file, false);
  }
  const std::string load = timer.Text();

  timer = bench::Timer();
  {
    const auto guard = loaded.Guard();
    loaded.Load(file, true);
  }
  const std::string merge = timer.Text();

  discovery::MachineTree loadedTree;
  timer = bench::Timer();
  discovery::BuildTree(loaded, loadedTree, {});
  const std::string buildMerged = timer.Text();

  std::printf("machines                      %d (%d domains, %d installed apps each)\n", machines,
              domains, apps);
  std::printf("fill the table                %s\n", fill.c_str());
  std::printf("build the tree                %s  (%zu nodes; goal < 1 s)\n", build.c_str(), nodes);
  std::printf("update the tree for a batch   %s  (%zu machines)\n", update.c_str(), changed.size());
  std::printf("save the .nml                 %s  (%.1f MB)\n", save.c_str(),
              static_cast<double>(bytes) / 1e6);
  std::printf("load the .nml                 %s  (%d rows; goal < 0.5 s)\n", load.c_str(),
              machines);
  std::printf("merge the .nml again          %s  (%zu rows after)\n", merge.c_str(),
              loaded.Count());
  std::printf("build the tree of the merge   %s  (%zu nodes)\n", buildMerged.c_str(),
              loadedTree.NodeCount());
  std::fflush(stdout);
  if (scanMachines > 0) bench::ScanGeneratedLab(scanMachines, scratch);
  std::filesystem::remove_all(scratch);
  return 0;
}
