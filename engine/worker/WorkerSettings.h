#pragma once

namespace lw::engine {

/// The program settings a worker applies to its machine, copied when the worker is created so a
/// worker never reads settings that change while it runs.
struct WorkerSettings {
  bool alwaysPing = true;              // ping before anything else
  bool useAltCredentials = true;       // connect with the domain's alternate credentials
  bool skipAdminAssureRights = true;   // passed to the alternate-credential connection
  bool checkForRRSRunning = false;     // require the remote registry service to run
  bool checkForAdminPrivilege = true;  // require a registry connection
  bool enableWorkDomainCheck = false;  // refuse domain members from a computer outside a domain
  bool liveResults = true;             // live lines, shown only with one active thread
  int multiThreads = 1;                // active threads of the run, 1 to 30
  bool dryRun = false;                 // every step up to the action, which only looks
};

}  // namespace lw::engine
