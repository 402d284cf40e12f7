/*
 * Sets up a main window over the fixture lab for run tests. The constructor can rewrite the lab's
 * time scale, stores the demo definition through the command-line runner and writes the thread
 * count into the program settings, all before any window opens. Open answers the shortcut picker,
 * Queue fills the machine queue, Pick triggers an execute-menu item as a user would, and
 * WaitForTheEnd blocks until processing stops. Cli runs the command-line entry point against the
 * same lab and folders, so the window and the runner share one store.
 */
#pragma once

#include <QMenu>
#include <QTest>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/RunCli.h"
#include "gui/window/QueuePage.h"
#include "gui/window/run/ShortCutChooser.h"
#include "tests/gui/window/WindowFixture.h"

namespace lw::app::ui::test {

/// Answers the picker with nothing, noting what it was asked.
class ClosedPicker : public ShortCutChooser {
 public:
  // Records every request so tests can check how often, and with what texts, the picker was asked.
  std::optional<ShortCutChoice> Choose(const ChooserRequest& request) override {
    asked.push_back(request);
    return std::nullopt;
  }
  std::vector<ChooserRequest> asked;
};

/// A window on the fixture lab with the demo definition stored and `threads` set.
class RunFixture : public WindowFixture {
 public:
  explicit RunFixture(int threads, int timeScale = 0) {
    if (timeScale > 0) {
      std::string json = lw::test::ReadText(lab / "lab.json");
      const std::string from = "\"timeScale\": 0";
      // lab.json must hold the exact text "timeScale": 0 with one space. Otherwise find gives npos
      // and replace throws std::out_of_range. Only the first occurrence is rewritten.
      json.replace(json.find(from), from.size(), "\"timeScale\": " + std::to_string(timeScale));
      lw::test::WriteText(lab / "lab.json", json);
    }
    if (Cli({"definitions", "add", "--demo"}).first != 0)
      qFatal("the demo definition is not stored");
    ProgramSettings settings;
    settings.multiThreads = threads;
    // Live results are on only with one thread, and RunLines picks the live or the multi-tasking
    // list by the same rule.
    settings.liveResults = threads == 1;
    WriteProgramSettings(*Context().platform->preferences, settings);
  }

  /// The window, its picker answered with the first definition (tests that ask set their own).
  MainWindow& Open() {
    MainWindow& opened = WindowFixture::Open();
    opened.SetShortCutChooser(std::make_shared<FirstDefinitionChooser>(opened.definitions()));
    return opened;
  }

  // Prefixes the lab, program and config folders so the runner sees the window's settings. An
  // empty onLab means the fixture's own lab. Returns the exit code with stdout followed by stderr
  // in one string.
  std::pair<int, std::string> Cli(std::vector<std::string> args,
                                  const std::filesystem::path& onLab = {}) const {
    std::vector<std::string> all = {"linkwright-cli",
                                    "--lab",
                                    (onLab.empty() ? lab : onLab).string(),
                                    "--program-dir",
                                    programFolder().string(),
                                    "--config-dir",
                                    configFolder().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::RunCli(all, out, err);
    return {code, out.str() + err.str()};
  }

  void Queue(const std::vector<std::string>& machines) {
    for (const std::string& machine : machines)
      AppendQueueRow(window->queue(), "Microsoft Windows Network",
                     machine == "HOME01" ? "WORKGROUP" : "CORP", machine);
    // The queue page's model only shows appended table rows after this refresh.
    window->queuePage()->model()->Refresh();
  }

  /// The "&Execute Action" item with `caption`, as the user picks it.
  bool Pick(const QString& caption) {
    QMenu* menu = window->queuePage()->executeMenu();
    // Emitting aboutToShow lets the menu's handlers set which items are enabled before the search,
    // as a real opening would.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
      if (action->text() == caption && action->isEnabled()) {
        action->trigger();
        return true;
      }
    }
    // False when no enabled item has exactly this caption, ampersand included.
    return false;
  }

  void WaitForTheEnd() {
    // Polls with event processing for up to 30 seconds. The extra pass then delivers updates
    // posted as the run finished.
    QTRY_VERIFY_WITH_TIMEOUT(!window->runController().ProcessingActive(), 30000);
    QApplication::processEvents();
  }
};

}  // namespace lw::app::ui::test
