#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "discovery/loaders/TBaseDataSetThread.h"
#include "discovery/machines/MachineTable.h"
#include "platform/Platform.h"

namespace lw::app::ui {

/// What the machine dialogs and tools need of the machine tree: the table, the selection, and
/// the ways to bring the tree up to date and to start a loader.
struct MachineToolsContext {
  platform::Platform* platform = nullptr;
  discovery::MachineTable* machines = nullptr;
  QWidget* parent = nullptr;
  /// The record IDs the tree's selection covers (red machines too when asked).
  std::function<std::vector<std::int32_t>(bool includeRed)> collectSelected;
  /// The record of the first selected node, when one is selected.
  std::function<std::optional<std::int32_t>()> firstSelectedRecord;
  /// The tree shows these records anew (placed, changed or gone).
  std::function<void(const std::vector<std::int32_t>&)> recordsChanged;
  std::function<void()> rebuildTree;
  /// Starts a loader thread; false when one runs already.
  std::function<bool(std::unique_ptr<discovery::TBaseDataSetThread>)> startLoader;
  /// The detail options a scan collects (DataContentFlag layout).
  std::function<std::uint32_t()> optionMask;
  /// Local now as a date-time value.
  std::function<double()> now;

  /// A loader context over this table with the current options.
  discovery::LoaderContext LoaderContext() const {
    discovery::LoaderContext context{*platform, *machines, optionMask ? optionMask() : 1u, now};
    return context;
  }
};

}  // namespace lw::app::ui
