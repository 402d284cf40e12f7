#pragma once

#include <string>

#include "discovery/loaders/TLoadDataSetThread.h"

namespace lw::discovery {

/// The scan of one domain: each machine the network lists for it replaces the first record of
/// that domain and name (both compared exactly), one machine at a time, so a stop loses nothing;
/// the other domains and machines that left the network stay.
class TLoadSpecificDomainDataSetThread : public TLoadDataSetThread {
 public:
  TLoadSpecificDomainDataSetThread(LoaderContext context, std::string providerName,
                                   std::string domainName)
      : TLoadDataSetThread(std::move(context)),
        providerName_(std::move(providerName)),
        domainName_(std::move(domainName)) {}
  std::string Description() const override { return "domain " + domainName_; }

 protected:
  void Execute() override;

 private:
  const std::string providerName_;
  const std::string domainName_;
};

}  // namespace lw::discovery
