#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "discovery/loaders/MachineMerge.h"
#include "discovery/loaders/TBaseDataSetThread.h"

namespace lw::discovery {

/// Rescans known machines by record ID, in order: "Scan Selected" (refresh) or an update. The
/// registry is always connected. A refresh rewrites every detail (a machine that does not answer
/// turns red and loses its details, keeping its description); an update keeps what it cannot
/// read anew and leaves a machine that does not answer as it was.
class TRefreshDataSetThread : public TBaseDataSetThread {
 public:
  TRefreshDataSetThread(LoaderContext context, std::vector<std::int32_t> ids, RescanMode mode)
      : TBaseDataSetThread(std::move(context)), ids_(std::move(ids)), mode_(mode) {}
  std::string Description() const override {
    return mode_ == RescanMode::Refresh ? "the selected machines" : "an update";
  }

 protected:
  void Execute() override;
  /// Rescans one known machine and rewrites its record; true when the machine answered.
  virtual bool RescanMachine(std::int32_t id, const std::string& machine);

 private:
  const std::vector<std::int32_t> ids_;
  const RescanMode mode_;
};

/// The machines an update takes from `ids`: those whose ScanDate + `limitDays` is before the day
/// of `now` (a limit of -1 takes every machine scanned up to today; no ScanDate counts as very
/// old), in the given order. The caller holds the table's lock.
std::vector<std::int32_t> MachinesToUpdate(const MachineTable& table,
                                           std::span<const std::int32_t> ids, int limitDays,
                                           double now);

}  // namespace lw::discovery
