#pragma once

#include <string>
#include <vector>

#include "discovery/loaders/TLoadDataSetThread.h"

namespace lw::discovery {

/// The scan of an IPv4 address range: every address of the octet-wise walk not ignored is looked
/// up by reverse name lookup, and the machines found replace the whole table. A range that is
/// not valid, a walk that finds no name or a stop during the walk leaves the table as it was.
class TLoadViaIPRangeDataSetThread : public TLoadDataSetThread {
 public:
  TLoadViaIPRangeDataSetThread(LoaderContext context, std::string providerName,
                               std::string domainName, std::string firstAddress,
                               std::string lastAddress, std::vector<std::string> ignored)
      : TLoadDataSetThread(std::move(context)),
        providerName_(std::move(providerName)),
        domainName_(std::move(domainName)),
        firstAddress_(std::move(firstAddress)),
        lastAddress_(std::move(lastAddress)),
        ignored_(std::move(ignored)) {}
  std::string Description() const override {
    return "the addresses " + firstAddress_ + " to " + lastAddress_;
  }

 protected:
  void Execute() override;

 private:
  const std::string providerName_;
  const std::string domainName_;
  const std::string firstAddress_;
  const std::string lastAddress_;
  const std::vector<std::string> ignored_;
};

}  // namespace lw::discovery
