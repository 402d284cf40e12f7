/*
 * Runs a background pass whose reports reach the window only as tasks posted to the owner thread.
 * Each task holds the shared pointer to the reports object and does nothing once the destructor
 * has set it null. running_ is set by Start and cleared only by the finished task on the owner
 * thread.
 */
#include "app/run/ProcessThread.h"

#include <chrono>
#include <utility>

namespace lw::app {

ProcessThread::ProcessThread(OwnerThread& owner, ProcessReports& reports)
    : owner_(owner), reports_(std::make_shared<ProcessReports*>(&reports)) {}

ProcessThread::~ProcessThread() {
  RequestStop();
  // The thread is joined before the reports are cleared, so its final post is already queued and
  // finds null.
  Join();
  *reports_ = nullptr;
}

void ProcessThread::Start() {
  if (running_) return;
  Join();  // the previous pass has reported its end
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this] {
    Work();
    owner_.Post([this, reports = reports_] {
      if (*reports == nullptr) return;
      // Running stays true until this task runs, not merely until the thread ends.
      running_ = false;
      (*reports)->ProcessFinished();
    });
  });
}

void ProcessThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void ProcessThread::Work() {
  // This checks stop_ every 10 ms, so 20 sleeps make up the 200 ms and a stop takes effect within
  // one sleep.
  for (int waited = 0; waited < 200 && !stop_; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void ProcessThread::PostProgress(int percent) {
  owner_.Post([percent, reports = reports_] {
    if (*reports) (*reports)->ProcessProgress(percent);
  });
}

void ProcessThread::PostMessage(std::string text) {
  owner_.Post([text = std::move(text), reports = reports_] {
    if (*reports) (*reports)->ProcessMessage(text);
  });
}

}  // namespace lw::app

namespace lw::app {

void ProcessThread::PostToOwner(std::function<void()> task) {
  owner_.Post([task = std::move(task), reports = reports_] {
    if (*reports) task();
  });
}

}  // namespace lw::app
