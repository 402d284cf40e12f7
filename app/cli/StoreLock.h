#pragma once

#include <filesystem>
#include <memory>

#include "platform/api/System.h"

namespace lw::app::cli {

/// Holds the inter-process lock of one of the program's own stores (the definition files, the
/// credentials file, a queue file) from its load to its save, so two runners changing the same
/// store take turns and neither's change is lost. The lock is the host's named mutex of the
/// store's resolved path. A runner that cannot have it within a while gives up with a
/// UsageError naming the store; it never writes without it.
class StoreLock {
 public:
  explicit StoreLock(const std::filesystem::path& store);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  std::unique_ptr<platform::NamedMutex> mutex_;
};

}  // namespace lw::app::cli
