#pragma once

#include "discovery/loaders/TBaseDataSetThread.h"

namespace lw::discovery {

/// The whole-network scan: walks every provider, domain and machine of the browse list and
/// adds each machine. The table is emptied only once the walk has found a machine, so a network
/// that answers nothing leaves it as it was. A stop keeps the machines added so far.
class TLoadDataSetThread : public TBaseDataSetThread {
 public:
  explicit TLoadDataSetThread(LoaderContext context) : TBaseDataSetThread(std::move(context)) {}
  bool RebuildsTree() const override { return true; }
  std::string Description() const override { return "the whole network"; }

 protected:
  void Execute() override;
};

}  // namespace lw::discovery
