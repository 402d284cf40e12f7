#pragma once

#include <string_view>

#include "adminlib/MessageDialogs.h"
#include "app/settings/LiveUpdateSettings.h"

namespace lw::app {

/// How an interactive check for a newer version ended.
enum class UpdateOutcome {
  Aborted,            // the user stopped the update
  ConnectionLost,     // the connection broke off
  Unreachable,        // the update server did not answer
  NoInformationFile,  // the server has no version information for this program
  NoUpdate,           // this is the latest version
  Updated,            // a newer version was downloaded and handed on (the updater says so itself)
  NotConfigured,      // this build was made without an update address
  PasswordRefused,    // the server or the proxy did not take the user name and password
  Refused,            // the download failed its checks and was deleted (the updater says so)
};

/// The live-update component: takes the connection settings and checks for a newer version
/// when asked. Never checks on its own.
class Updater {
 public:
  virtual ~Updater() = default;
  virtual void Configure(const UpdaterConnection& connection) = 0;
  /// Checks now, with the updater's own dialogs; returns how it ended.
  virtual UpdateOutcome CheckNow() = 0;
};

/// The message box of an outcome: its type and text ("" for Updated, which shows none).
struct UpdateOutcomeMessage {
  adminlib::DialogType type = adminlib::DialogType::Information;
  std::string_view text;
};
UpdateOutcomeMessage MessageOf(UpdateOutcome outcome);

/// An updater that never goes on the network: each check ends with `outcome`, which tests set.
class OfflineUpdater : public Updater {
 public:
  explicit OfflineUpdater(UpdateOutcome outcome = UpdateOutcome::Unreachable) : outcome_(outcome) {}
  void Configure(const UpdaterConnection& connection) override {
    connection_ = connection;
    ++configured_;
  }
  UpdateOutcome CheckNow() override {
    ++checks_;
    return outcome_;
  }

  void SetOutcome(UpdateOutcome outcome) { outcome_ = outcome; }
  const UpdaterConnection& connection() const { return connection_; }
  int configured() const { return configured_; }
  int checks() const { return checks_; }

 private:
  UpdateOutcome outcome_;
  UpdaterConnection connection_;
  int configured_ = 0;
  int checks_ = 0;
};

}  // namespace lw::app
