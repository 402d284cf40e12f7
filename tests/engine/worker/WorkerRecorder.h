/*
 * A WorkerReports test double that turns each callback into one text line. Add joins the
 * callback's kind and arguments with '|' and appends the line to lines_ under mutex_, so workers
 * on several threads can report at once and each line stays whole. The two callbacks that answer
 * the worker read the public fields instead, which a test fills first. Tests read the lines back
 * with Lines(), or with Lines(kind) for one kind.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/worker/WorkerReports.h"

namespace lw::engine::test {

/// Records every report of the workers, one line each ("row|machine|status|description",
/// "pane|text", "live|domain|machine|mark|text", "failed|...", "multi|...", "var|...",
/// "processed|machine", "done"), safe for several workers at once.
class WorkerRecorder : public WorkerReports {
 public:
  void AddStatusRow(std::string_view machine, std::string_view status,
                    std::string_view description) override {
    Add({"row", machine, status, description});
  }
  void ShowStatusPane(std::string_view text) override { Add({"pane", text}); }
  void AddLiveResult(std::string_view domain, std::string_view machine, int mark,
                     std::string_view text) override {
    // The mark is written in decimal, so a mark of 3 gives "live|CORP|PC01|3|text".
    Add({"live", domain, machine, std::to_string(mark), text});
  }
  void AddFailedComputer(std::string_view provider, std::string_view domain,
                         std::string_view machine, std::string_view failReason,
                         std::string_view action) override {
    Add({"failed", provider, domain, machine, failReason, action});
  }
  void AddMultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                             std::string_view text) override {
    Add({"multi", domain, machine, std::to_string(mark), text});
  }
  void AddVariableRow(std::string_view domain, std::string_view machine, std::string_view value,
                      std::string_view variable) override {
    // The variable's name is recorded before its value, the reverse of the parameter order.
    Add({"var", domain, machine, variable, value});
  }
  std::optional<AltCredential> FindAlternateCredential(std::string_view domain) override {
    // When set, every lookup throws instead of searching the map.
    if (throwOnCredentialLookup) throw std::runtime_error("the credentials table has no Domain");
    const auto found = credentials.find(std::string(domain));
    if (found == credentials.end()) return std::nullopt;
    return found->second;
  }
  std::shared_ptr<const tables::Table> DefinitionRecord() override { return definition; }
  void MachineProcessed(std::string_view machine) override { Add({"processed", machine}); }
  void WorkerDone() override { Add({"done"}); }

  // Returns a copy taken under the lock, so a caller can walk it while workers keep adding.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  /// The lines that start with `kind` + "|".
  std::vector<std::string> Lines(const std::string& kind) {
    std::vector<std::string> selected;
    for (const std::string& line : Lines())
      if (line == kind || line.rfind(kind + "|", 0) == 0) selected.push_back(line);
    return selected;
  }

  // These fields are read without mutex_, so set them before any worker calls in.
  std::map<std::string, AltCredential> credentials;
  bool throwOnCredentialLookup = false;
  std::shared_ptr<const tables::Table> definition;

 private:
  void Add(std::initializer_list<std::string_view> items) {
    std::string line;
    for (std::string_view item : items) {
      if (!line.empty()) line += '|';
      line += item;
    }
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }

  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace lw::engine::test
