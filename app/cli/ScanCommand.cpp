/*
 * Runs the scan command. It checks the scan options, opens the platform and builds one loader for
 * the chosen kind of scan: the network, one domain, an address range or a fetch. The loader fills
 * a machine table while a task queue on this thread runs its callbacks and the Ctrl-C requests.
 * Afterwards it counts the known and red machines, saves the table when there is an output file
 * and something was found, and reports as JSON or as text with the tree. It also turns the
 * --options list of detail names into a mask.
 */
#include "app/cli/ScanCommand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

#include "adminlib/NetConnections.h"
#include "app/cli/InterruptWatcher.h"
#include "app/cli/OutputFiles.h"
#include "app/cli/RunPlatform.h"
#include "app/cli/TreeCommand.h"
#include "app/run/OwnerThread.h"
#include "discovery/filters/DetailOptions.h"
#include "discovery/loaders/TFetchDataSetThread.h"
#include "discovery/loaders/TLoadDomainDataSetThread.h"
#include "discovery/loaders/TLoadViaIPRangeDataSetThread.h"
#include "discovery/loaders/TreeLoaderControl.h"
#include "discovery/machines/MachineNameRules.h"
#include "discovery/ranges/AddressWalk.h"
#include "discovery/tree/TreeCommands.h"
#include "discovery/tree/TreeText.h"

namespace lw::app::cli {
namespace {

using namespace discovery;

// The comparison ignores case, using std::tolower on unsigned char so that "ALL" matches "all".
// The sizes are compared first because std::equal reads b for every character of a.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view OptionName(const DetailOption& option) {
  return option.fieldName.substr(2);  // without "dc"
}

/// The status pane's text without the red mark-up.
std::string PlainStatus(std::string text) {
  // Each search starts again from the front after an erase, so every occurrence of both tags goes.
  // For example, "<RED>down</RED>" becomes "down".
  for (const std::string_view tag : {"<RED>", "</RED>"})
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag))
      text.erase(at, tag.size());
  return text;
}

/// Draws one progress line on the error stream while a loader runs, when asked to.
class ScanView : public TreeLoaderView {
 public:
  ScanView(std::ostream& err, bool draw) : err_(err), draw_(draw) {}

  // Each progress or status report redraws the whole line with the latest percent and status.
  void LoaderProgress(int percent) override {
    percent_ = percent;
    Draw();
  }
  void LoaderStatus(std::string_view text) override {
    status_ = PlainStatus(std::string(text));
    Draw();
  }
  // The summary is kept for RunScan to read after the loader has ended. The line is cleared so
  // that later output starts clean.
  void LoaderEnded(const TBaseDataSetThread&, const LoaderSummary& summary) override {
    summary_ = summary;
    Clear();
  }
  void Clear() {
    if (!shown_) return;
    // "\r" returns to the start of the line and ESC[K erases to its end.
    err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }
  const LoaderSummary& Summary() const { return summary_; }

 private:
  void Draw() {
    if (!draw_) return;
    constexpr int kBarWidth = 20;
    // With 20 cells, 65% fills 65 * 20 / 100 = 13 cells and leaves 7 blanks.
    const int filled = percent_ * kBarWidth / 100;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                       std::to_string(percent_) + "% " + status_;
    // The line is capped at 100 characters so a long status text cannot stretch the single redrawn
    // line.
    if (line.size() > 100) line.resize(100);
    err_ << "\r\x1b[K" << line << std::flush;
    shown_ = true;
  }

  std::ostream& err_;
  const bool draw_;
  bool shown_ = false;
  int percent_ = 0;
  std::string status_;
  LoaderSummary summary_;
};

// The network loader takes neither a provider nor a domain. The fetch loader gets whether --days
// was given and its value, which is 0 when absent.
std::unique_ptr<TBaseDataSetThread> CreateLoader(const ScanOptions& options, LoaderContext context,
                                                 const std::string& provider) {
  switch (options.kind) {
    case ScanKind::Network:
      return std::make_unique<TLoadDataSetThread>(std::move(context));
    case ScanKind::Domain:
      return std::make_unique<TLoadSpecificDomainDataSetThread>(std::move(context), provider,
                                                                options.domain);
    case ScanKind::Range:
      return std::make_unique<TLoadViaIPRangeDataSetThread>(
          std::move(context), provider, options.domain, options.from, options.to, options.ignore);
    case ScanKind::Fetch:
      return std::make_unique<TFetchDataSetThread>(
          std::move(context), provider, options.domain, options.days.has_value(),
          static_cast<std::int16_t>(options.days.value_or(0)));
  }
  return nullptr;
}

/// Refuses what the scan cannot work with before anything is read or scanned.
void CheckScanInput(const ScanOptions& options) {
  if (options.kind == ScanKind::Range) {
    const std::string problem = CheckAddressRange(options.from, options.to);
    if (!problem.empty()) throw UsageError(problem);
    // Each ignored address is added to a scratch list that is then dropped. The list exists only
    // so the first bad address becomes a UsageError naming it.
    std::vector<std::string> ignored;
    for (const std::string& address : options.ignore) {
      const std::string error = AddIgnoredAddress(ignored, address);
      if (!error.empty()) throw UsageError("--ignore " + address + ": " + error);
    }
  }
  if ((options.kind == ScanKind::Domain || options.kind == ScanKind::Range) &&
      options.domain.empty())
    throw UsageError("the domain is empty");
  // A network scan walks every provider; a provider named for it would be ignored in silence.
  if (options.kind == ScanKind::Network && options.providerGiven)
    throw UsageError("--provider " + options.provider +
                     ": a network scan walks every provider (--provider is for the domain, "
                     "range and fetch scans)");
  // 32767 is the largest std::int16_t, the type the fetch loader receives --days as.
  if (options.days && (*options.days < 0 || *options.days > 32767))
    throw UsageError("--days must be 0 to 32767");
}

struct ScanFigures {
  std::size_t machines = 0;
  std::size_t red = 0;
  std::vector<MachineRecord> fetched;
};

// Reads the table while holding its guard. A row counts as red when its flags include
// kContentDisconnected.
ScanFigures Figures(MachineTable& table, std::optional<double> fetchedSince) {
  const auto guard = table.Guard();
  ScanFigures figures;
  figures.machines = table.Count();
  for (std::size_t row = 0; row < table.Count(); ++row)
    figures.red += (table.FlagsAt(row) & kContentDisconnected) ? 1 : 0;
  if (fetchedSince) {
    // Filled only for a fetch: the machines FetchedMachines reports since the fetch's start
    // moment, copied out as records.
    for (const std::int32_t id : FetchedMachines(table, *fetchedSince))
      figures.fetched.push_back(*table.Find(id));
  }
  return figures;
}

nlohmann::ordered_json Count(const LoaderSummary& summary, std::int32_t count) {
  return summary.abandoned ? nlohmann::ordered_json() : nlohmann::ordered_json(count);
}

}  // namespace

std::string DetailOptionNames() {
  std::string names;
  for (const DetailOption& option : DetailOptionRows())
    names += (names.empty() ? "" : ", ") + std::string(OptionName(option));
  return names;
}

std::uint32_t ParseDetailOptionList(std::string_view list) {
  // Every result includes kContentScanned. "all" replaces the mask, so details named before it are
  // dropped and those after it are added. "none" and empty names change nothing.
  std::uint32_t mask = kContentScanned;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = TrimBlanks(list.substr(0, comma));
    // After the last name, npos leaves list empty and the loop ends. "a,,b" yields an empty middle
    // name, which is skipped.
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (name.empty() || SameLetters(name, "none")) continue;
    if (SameLetters(name, "all")) {
      mask = kContentAllDetails;
      continue;
    }
    const auto& rows = DetailOptionRows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const DetailOption& option) {
      return SameLetters(OptionName(option), name);
    });
    if (found == rows.end())
      throw UsageError("--options: unknown detail \"" + std::string(name) +
                       "\" (known: all, none, " + DetailOptionNames() + ")");
    mask |= found->bit;
  }
  // A detail only WMI can read turns WMI on.
  return DetailOptions::FromMask(mask).Mask();
}

int RunScan(CliContext& context, const ScanOptions& options) {
  CheckScanInput(options);
  // Checked before the lab loads; 0 stands for the stored preference.
  const std::uint32_t askedMask = options.options ? ParseDetailOptionList(*options.options) : 0;
  const std::shared_ptr<platform::Platform> platform = OpenRunPlatform(context);
  platform::SetDefaultPlatform(platform);

  MachineTable table;
  if (!options.inFile.empty()) LoadMachineFile(table, options.inFile, context.err);
  // An input file preloads the table so the scan adds to the machines already known. Without
  // --out, the result is saved back to that input file.
  const std::string outFile = options.outFile.empty() ? options.inFile : options.outFile;
  if (!outFile.empty()) CheckOutputFile(outFile, "--out");

  if (const std::string unread = platform->preferences->LoadError(); !unread.empty())
    context.err << "linkwright-cli: settings: " << unread << " (the settings' defaults are used)\n";
  const std::uint32_t mask =
      askedMask != 0 ? askedMask : ReadDetailOptions(*platform->preferences).Mask();
  const std::string provider =
      options.provider.empty() ? adminlib::GetLanmanProviderName(*platform) : options.provider;
  std::unique_ptr<TBaseDataSetThread> loader =
      CreateLoader(options, LoaderContext{*platform, table, mask, {}}, provider);
  const std::string description = loader->Description();
  std::optional<double> fetchedSince;
  // Only the fetch loader has a start moment. Whether one was set later decides if the
  // fetched-machines list is built and printed.
  if (const auto* fetch = dynamic_cast<const TFetchDataSetThread*>(loader.get()))
    fetchedSince = fetch->StartMoment();

  const bool json = context.global.json;
  if (!json)
    context.out << "Scanning " << description << " (options 0x" << std::hex << mask << std::dec
                << ")\n"
                << std::flush;

  TaskQueue owner;
  MachineTree tree;
  const FilterConditions noFilter;
  ScanView view(context.err, context.progressBar);
  // Declared last: on the way out it waits for a loader abandoned by a second Ctrl-C, after the
  // machine file is written.
  TreeLoaderControl control(
      table, tree, noFilter, [&owner](std::function<void()> task) { owner.Post(std::move(task)); },
      view);
  // The control posts loader callbacks to owner, so the view and the end report run on this thread
  // inside RunUntil or RunPending.
  control.Start(std::move(loader));
  {
    // The handler only posts work to owner. The first Ctrl-C asks for a normal stop, the second
    // for a hard stop, and later ones only clear the bar. The watcher lives in this block, so
    // Ctrl-C handling ends with the loop.
    InterruptWatcher watcher([&](int count) {
      owner.Post([&, count] {
        view.Clear();
        if (count == 1) {
          context.err << "Stopping after the machine at hand. Press Ctrl-C again to abandon it.\n";
          control.CancelThread(LoaderStop::Normal);
        } else if (count == 2) {
          context.err << "Stopping hard: the machine at hand is abandoned.\n";
          control.CancelThread(LoaderStop::Hard);
        }
      });
    });
    owner.RunUntil([&] { return !control.IsThreadRunning(); });
  }
  // Tasks still queued when the loop stopped run here, before the view's summary is read.
  owner.RunPending();
  view.Clear();
  const LoaderSummary& summary = view.Summary();
  const ScanFigures figures = Figures(table, fetchedSince);

  // A stopped scan, or one that found nothing, exits with kExitSomeFailed. A failed save replaces
  // that code with kExitOutputFailed.
  int exitCode = (summary.stopped || summary.nothingFound) ? kExitSomeFailed : kExitSuccess;
  std::optional<std::string> saveError;
  // When nothing was found, nothing is saved, so the file keeps its earlier contents.
  if (!outFile.empty() && !summary.nothingFound) {
    try {
      const auto guard = table.Guard();
      table.Save(outFile);
    } catch (const MachineFileError& error) {
      saveError = error.what();
      exitCode = kExitOutputFailed;
      context.err << "linkwright-cli: " << *saveError << '\n';
    }
  }
  // Refused names go to the error stream in both JSON and text mode.
  for (const std::string& refused : summary.refusedNames)
    context.err << "linkwright-cli: left out: " << refused << '\n';

  if (json) {
    nlohmann::ordered_json document{{"scan", description},
                                    {"provider", provider},
                                    {"options", mask},
                                    {"stopped", summary.stopped},
                                    {"abandoned", summary.abandoned},
                                    {"nothingFound", summary.nothingFound},
                                    {"error", summary.error},
                                    // An abandoned loader's counts are not heard any more.
                                    {"found", Count(summary, summary.total)},
                                    {"written", Count(summary, summary.written)},
                                    {"machines", figures.machines},
                                    {"red", figures.red},
                                    {"leftOut", summary.refusedNames}};
    if (fetchedSince) {
      nlohmann::ordered_json fetched = nlohmann::ordered_json::array();
      for (const MachineRecord& r : figures.fetched)
        fetched.push_back({{"provider", r.provider},
                           {"domain", r.domain},
                           {"machine", r.machine},
                           {"red", r.IsRed()}});
      document["fetched"] = std::move(fetched);
    }
    // file is null in exactly the cases where the text output prints no "Machine file" line: no
    // file named, nothing found, or the save failed.
    document["file"] = outFile.empty() || summary.nothingFound || saveError
                           ? nlohmann::ordered_json()
                           : nlohmann::ordered_json(outFile);
    if (outFile.empty()) document["tree"] = TreeJson(tree, RedReasonsIn(table));
    document["exitCode"] = exitCode;
    context.out << document.dump(2) << '\n';
    return exitCode;
  }

  if (summary.nothingFound) {
    context.out << "Nothing found: " << summary.error << ". The machines are as they were.\n";
  } else {
    // An abandoned scan prints no written or found counts, matching the nulls in the JSON.
    if (summary.abandoned)
      context.out << "Abandoned: ";
    else
      context.out << (summary.stopped ? "Stopped: " : "Done: ") << summary.written
                  << " machine(s) written of " << summary.total << " found; ";
    context.out << figures.machines << " machine(s) known, " << figures.red << " red.\n";
  }
  if (fetchedSince) {
    context.out << "Fetched machines: " << figures.fetched.size() << '\n';
    for (const MachineRecord& r : figures.fetched)
      context.out << "  " << r.domain << '\\' << r.machine
                  << (!r.IsRed()            ? ""
                      : r.redReason.empty() ? " [red]"
                                            : " [red: " + r.redReason + "]")
                  << '\n';
  }
  if (outFile.empty()) {
    context.out << TreeAsText(tree, RedReasonsIn(table)) << MachinesStatusText(figures.machines)
                << '\n';
  } else if (!saveError && !summary.nothingFound) {
    context.out << "Machine file: " << outFile << '\n';
  }
  return exitCode;
}

}  // namespace lw::app::cli
