#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/run/OwnerThread.h"

namespace lw::app {

/// What a tool thread tells its window. Every call comes on the owner thread.
class ProcessReports {
 public:
  virtual ~ProcessReports() = default;
  virtual void ProcessProgress(int percent) = 0;
  virtual void ProcessMessage(const std::string& text) = 0;
  /// The thread's last report: after it the window may forget the thread.
  virtual void ProcessFinished() = 0;
};

/// The base of the tool windows' background threads: it reaches its window only by posting to
/// the owner thread, never by touching the window's tables or widgets. The base work waits
/// 200 ms; descendants replace Work and post progress and texts the same way. Destroying the
/// object asks the thread to stop and waits for it.
class ProcessThread {
 public:
  ProcessThread(OwnerThread& owner, ProcessReports& reports);
  virtual ~ProcessThread();
  ProcessThread(const ProcessThread&) = delete;
  ProcessThread& operator=(const ProcessThread&) = delete;

  void Start();
  /// Asks the work to end; it stops at its next check.
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_; }
  /// Started and its finished report not yet run on the owner thread.
  bool Running() const { return running_; }
  /// Waits until the thread itself has ended (its finished report may still be queued).
  void Join();

 protected:
  virtual void Work();
  void PostProgress(int percent);
  void PostMessage(std::string text);
  /// Runs `task` on the owner thread, unless the window has forgotten the thread by then.
  void PostToOwner(std::function<void()> task);

 private:
  OwnerThread& owner_;
  // Reports posted after the window went away land nowhere: the window clears this on the
  // owner thread when it forgets the thread.
  std::shared_ptr<ProcessReports*> reports_;
  std::atomic<bool> stop_{false};
  bool running_ = false;  // owner thread only
  std::thread thread_;
};

}  // namespace lw::app
