/*
 * Turns lab settings into a written lab. GenerateLab plans the whole model first, checks the
 * target folder, and writes every machine's folder on a pool of threads. It writes lab.json only
 * after every machine has succeeded. The worker threads share an atomic counter that hands out
 * machine indexes and a flag that stops them after the first failure.
 */
#include "platform/lab/generator/LabGenerator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/lab/generator/LabJson.h"
#include "platform/lab/generator/LabPlanner.h"
#include "platform/lab/generator/MachineFolder.h"

namespace lw::labgen {
namespace {

void WriteMachinesInParallel(const LabModel& lab, const std::filesystem::path& folder) {
  // Creating folders mostly waits on the file system, so a few writers per core keep it busy.
  const unsigned writers = 4 * std::max(1u, std::thread::hardware_concurrency());
  // Never more threads than machines. With 8 cores (32 writers) and 30 machines, 30 threads work:
  // the caller plus 29 spawned ones. With no machines none are spawned, and the caller's own pass
  // returns at once.
  const std::size_t threads = std::min<std::size_t>(writers, lab.machines.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr firstError;
  std::mutex errorLock;
  auto work = [&] {
    while (!failed) {
      // The atomic post-increment hands each index to exactly one thread.
      const std::size_t i = next++;
      if (i >= lab.machines.size()) return;
      try {
        WriteMachineFolder(lab.machines[i], folder);
      } catch (...) {
        const std::lock_guard lock(errorLock);
        // Only the first exception is kept and later ones are dropped. Other threads finish the
        // machine they are writing, then stop taking new ones.
        if (!firstError) firstError = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t)
    pool.emplace_back(work);
  work();
  for (auto& thread : pool)
    thread.join();
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace

void GenerateLab(const LabSettings& settings, const std::filesystem::path& folder) {
  // Planning runs before the folder is touched, so bad settings throw without creating anything.
  const LabModel lab = PlanLab(settings);
  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_empty(folder, error)) {
    throw std::runtime_error(folder.string() +
                             " is not empty; a lab is generated into an empty folder");
  }
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create " + folder.string() + ": " + error.message());

  WriteMachinesInParallel(lab, folder);

  const auto path = folder / "lab.json";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << LabJsonText(lab);
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace lw::labgen
