/*
 * Simulates a Windows network from a lab folder. Load reads lab.json, builds one LabMachine per
 * configured machine with name and IPv4 indexes, checks the identity and the interactive users,
 * and only then reads each machine's HKLM.reg. Backends send every remote call through Reach,
 * which counts it, sleeps the scaled round trip and applies the offline and refusal thresholds,
 * and through CallFault for per-call errors. Network sessions live in one map under
 * sessionsMutex_, shared by explicit connections and the SessionHold objects that registry handles
 * keep. HKEY_USERS is built lazily per machine, and the hive files it mounts go into the lab's
 * in-use set.
 */
#include "platform/lab/Lab.h"

#include "platform/api/LocalFile.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/lab/LabEnvironment.h"
#include "platform/regfile/RegFile.h"

namespace lw::platform::lab {
namespace {

using regfile::NamesEqual;
using regfile::RegKey;
using regfile::UpperName;

// Only leading backslashes are removed, so \\HOST becomes HOST; backslashes elsewhere stay.
std::string_view StripBackslashes(std::string_view name) {
  while (!name.empty() && name.front() == '\\')
    name.remove_prefix(1);
  return name;
}

// Reads a hive file; null when it is missing or malformed (the lab reports the registry as
// corrupt then, as Windows does for a damaged hive).
std::shared_ptr<RegKey> ReadHive(const std::filesystem::path& file, const std::string& rootName) {
  std::string text;
  // Any read status other than Ok, such as a missing or oversized file, yields null here, where
  // ReadMachineHive would throw.
  if (ReadLocalFile(file, kMaxHiveFileBytes, &text) != LocalReadStatus::Ok) return nullptr;
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  try {
    regfile::RegDocument document = regfile::ParseRegFile(bytes);
    // A file whose keys lie below another root is rejected just like a malformed one.
    if (!NamesEqual(document.rootName, rootName)) return nullptr;
    return document.root;
  } catch (const regfile::RegFileError&) {
    return nullptr;
  }
}

// A machine's HKLM.reg, read when the lab loads: without it the machine would answer from an
// empty registry and every lookup there would quietly find nothing. Throws LabError naming the
// file.
std::shared_ptr<RegKey> ReadMachineHive(const std::filesystem::path& folder,
                                        const MachineConfig& machine) {
  // The file name is matched ignoring case, so hklm.reg in the machine folder is found too.
  const std::filesystem::path file = ResolveIgnoringCase(folder, {"HKLM.reg"});
  const std::string name = file.string();
  std::string content;
  const LocalReadStatus read = ReadLocalFile(file, kMaxHiveFileBytes, &content);
  // A missing file gets its own wording; every other read failure is described by LocalReadProblem
  // with the size limit.
  if (read == LocalReadStatus::Missing) throw LabError(name + ": is missing");
  if (read != LocalReadStatus::Ok)
    throw LabError(name + ": " + LocalReadProblem(read, kMaxHiveFileBytes));
  const std::vector<std::uint8_t> bytes(content.begin(), content.end());
  regfile::RegDocument document;
  try {
    document = regfile::ParseRegFile(bytes);
  } catch (const regfile::RegFileError& parseError) {
    throw LabError(name + ": " + parseError.what());
  }
  // Any other root means the file holds a different hive, and loading stops with that root named.
  if (!NamesEqual(document.rootName, "HKEY_LOCAL_MACHINE")) {
    throw LabError(name + ": its keys lie below " + document.rootName + ", not HKEY_LOCAL_MACHINE");
  }
  // A file cut short loses its later keys; the version key is where the lab looks first.
  const auto versionKey =
      document.root->FindPath("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
  const regfile::RegValue* version = versionKey ? versionKey->FindValue("CurrentVersion") : nullptr;
  if (!version) throw LabError(name + ": has no CurrentVersion (is the file complete?)");
  const std::string text = RegValueText(*version);
  // The comparison is exact text, so a CurrentVersion of 5.1 does not satisfy an os of 5.10.
  if (text != machine.os) {
    throw LabError(name + ": CurrentVersion \"" + text + "\" is not the \"os\" \"" + machine.os +
                   "\" of " + machine.name + " in lab.json");
  }
  return document.root;
}

}  // namespace

const char* FacilityName(Facility facility) {
  // Entries follow the Facility enum's order, so the enum value indexes its name directly; a new
  // facility needs its name at the same position.
  static constexpr const char* kNames[kFacilityCount] = {
      "registry", "services", "network", "netapi", "security", "icmp", "resolver", "files", "wmi"};
  return kNames[static_cast<std::size_t>(facility)];
}

std::uint64_t CallCounts::Total() const {
  std::uint64_t total = 0;
  for (auto count : calls)
    total += count;
  return total;
}

// ---------------------------------------------------------------------------------------------
// Paths

std::vector<std::string> SplitWindowsPath(std::string_view path) {
  std::vector<std::string> components;
  std::size_t pos = 0;
  // The loop runs while pos <= size, so the text after the last separator is still examined; an
  // empty path gives one empty part and an empty result.
  while (pos <= path.size()) {
    std::size_t end = path.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    // ".." pops the previous component or is dropped at the start: a\..\..\b yields just b.
    if (part == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!part.empty() && part != ".") {
      components.emplace_back(part);
    }
    pos = end + 1;
  }
  return components;
}

std::filesystem::path ResolveIgnoringCase(const std::filesystem::path& base,
                                          const std::vector<std::string>& components) {
  std::filesystem::path current = base;
  // Tracks whether current is still a real path; once a component is missing, no later directory
  // is listed.
  bool exists = true;
  for (const auto& component : components) {
    std::error_code error;
    // An exact-case hit skips the listing; an error from exists counts as missing.
    if (exists && !std::filesystem::exists(current / component, error)) {
      exists = false;
      // The first entry equal ignoring case wins, so among several case variants the directory's
      // iteration order decides; a listing error ends the search as not found.
      for (std::filesystem::directory_iterator it(current, error), end; !error && it != end;
           it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (NamesEqual(name, component)) {
          current /= name;
          exists = true;
          break;
        }
      }
      // The real name is already appended; falling through would append the component a second
      // time.
      if (exists) continue;
    }
    current /= component;
  }
  return current;
}

// ---------------------------------------------------------------------------------------------
// LabMachine

std::shared_ptr<RegKey> LabMachine::Hklm() {
  return hklm_;
}

std::map<std::string, std::string> LabMachine::Environment() {
  // Dereferences Hklm(), which Load fills for every machine before it returns the lab.
  return MachineEnvironment(*Hklm(), config_.name);
}

std::optional<ServiceStateConfig> LabMachine::ServiceState(std::string_view service) {
  std::lock_guard lock(servicesMutex_);
  const std::string key = UpperName(service);
  // A start-pending deadline outranks every other answer; once it has passed it is erased here,
  // and the service then reports the Running that StartService stored.
  if (auto it = runningFrom_.find(key); it != runningFrom_.end()) {
    if (std::chrono::steady_clock::now() < it->second) return ServiceStateConfig::StartPending;
    runningFrom_.erase(it);
  }
  // Lookup order: states changed at run time, then lab.json's entries, then the built-in
  // RemoteRegistry default.
  if (auto it = serviceStates_.find(key); it != serviceStates_.end()) return it->second;
  for (const auto& entry : config_.services) {
    if (NamesEqual(entry.name, service)) return entry.state;
  }
  // NT 4 serves its registry without a service of its own.
  if (key == "REMOTEREGISTRY" && config_.os.rfind("4.", 0) != 0) return ServiceStateConfig::Running;
  // Any other name, and RemoteRegistry on an os starting with "4.", is unknown: os 4.0 gives
  // nullopt, while 5.0 gives Running.
  return std::nullopt;
}

void LabMachine::StartService(std::string_view service) {
  std::uint32_t delayMs = 0;
  // Reads only config, so no lock is taken yet; with duplicate entries the last one's delay is
  // used, since the loop does not stop.
  for (const auto& entry : config_.services) {
    if (NamesEqual(entry.name, service)) delayMs = entry.startDelayMs;
  }
  std::lock_guard lock(servicesMutex_);
  const std::string key = UpperName(service);
  // Running is stored at once; the deadline in runningFrom_ is what makes ServiceState report
  // StartPending. The delay is real milliseconds, not scaled by the lab's time scale.
  serviceStates_[key] = ServiceStateConfig::Running;
  if (delayMs > 0) {
    runningFrom_[key] = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
  }
}

std::shared_ptr<RegKey> LabMachine::Users(Lab& lab) {
  // Built once per machine; later calls return the same tree, so mounting and in-use marking
  // happen only on the first call.
  if (users_) return users_;
  users_ = std::make_shared<RegKey>("HKEY_USERS");
  auto defaultHive = ReadHive(ResolveIgnoringCase(folder_, {"DEFAULT.reg"}), "HKEY_CURRENT_USER");
  if (!defaultHive) defaultHive = std::make_shared<RegKey>(".DEFAULT");
  // Re-roots a hive under name by attaching its subkeys and copying its values into a fresh key,
  // then records the file under the upper-case name; only hives with a file enter hiveCache_ and
  // the in-use set.
  auto mount = [&](std::shared_ptr<RegKey> hive, const std::string& name,
                   const std::filesystem::path& file) {
    auto renamed = std::make_shared<RegKey>(name);
    for (const auto& sub : hive->subKeys())
      renamed->AttachSubKey(sub);
    for (const auto& value : hive->values())
      renamed->SetValue(value);
    users_->AttachSubKey(renamed);
    mountedFiles_[UpperName(name)] = file;
    if (!file.empty()) {
      hiveCache_[file] = renamed;
      lab.MarkInUse(file, true);
    }
  };
  // .DEFAULT and S-1-5-18 are always attached first; a missing or malformed DEFAULT.reg leaves
  // .DEFAULT empty instead of failing.
  mount(defaultHive, ".DEFAULT", {});
  mount(std::make_shared<RegKey>("S-1-5-18"), "S-1-5-18", {});

  if (config_.interactiveUser) {
    // Load has already checked that this name is a user account, so the lookup finds it here.
    const LabAccount* user = lab.accounts().FindQualified(*config_.interactiveUser);
    const std::string sid = user->sid.ToString();
    std::filesystem::path file;
    std::shared_ptr<RegKey> hive;
    // The user's ProfileList entry in HKLM gives ProfileImagePath, which is expanded with the
    // machine's environment before NTUSER.DAT below it is mapped into the drive folder.
    const auto profile =
        Hklm()->FindPath("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sid);
    const regfile::RegValue* imagePath = profile ? profile->FindValue("ProfileImagePath") : nullptr;
    if (imagePath) {
      const std::string folder = ExpandWith(Environment(), RegValueText(*imagePath));
      if (lab.MapDrivePath(*this, folder + "\\NTUSER.DAT", &file) == kErrorSuccess) {
        hive = ReadHive(file, "HKEY_CURRENT_USER");
      }
    }
    // Without a profile entry, a mappable path or a readable NTUSER.DAT, the user gets an empty
    // hive and no file, so nothing is marked in use.
    if (!hive) {
      hive = std::make_shared<RegKey>(sid);
      file.clear();
    }
    mount(hive, sid, file);
    mount(std::make_shared<RegKey>(sid + "_Classes"), sid + "_Classes", {});
  }
  return users_;
}

// ---------------------------------------------------------------------------------------------
// Lab

Lab::Lab(std::filesystem::path folder, LabConfig config)
    : folder_(std::move(folder)), config_(std::move(config)) {}

std::shared_ptr<Lab> Lab::Load(const std::filesystem::path& folder) {
  // new is used because the constructor is private and make_shared cannot call it; errors from
  // ReadLabConfig leave no lab.
  std::shared_ptr<Lab> lab(new Lab(folder, ReadLabConfig(folder)));
  const std::string file = (folder / "lab.json").string();
  lab->accounts_ = std::make_unique<LabAccounts>(lab->config_);
  lab->timeScale_.store(lab->config_.timeScale);
  for (const auto& machine : lab->config_.machines) {
    auto runtime = std::make_unique<LabMachine>(machine, folder / machine.name);
    // Names are stored in capitals for case-blind lookup; two machines whose names differ only in
    // case share one slot, and the later one wins.
    lab->byName_[UpperName(machine.name)] = runtime.get();
    if (machine.address) lab->byAddress_[*machine.address] = runtime.get();
    lab->machines_.push_back(std::move(runtime));
  }
  // at() throws std::out_of_range, not LabError, when localComputer names no machine.
  lab->local_ = lab->byName_.at(UpperName(lab->config_.localComputer));
  lab->identity_ = lab->accounts_->FindQualified(lab->config_.identity);
  if (!lab->identity_ || lab->identity_->use != SidNameUse::User) {
    throw LabError(file + ": identity: no user account \"" + lab->config_.identity + "\"");
  }
  // Each interactive user is checked here, so a bad name fails loading with its index, such as
  // machines[2].interactiveUser.
  for (std::size_t i = 0; i < lab->config_.machines.size(); ++i) {
    const auto& machine = lab->config_.machines[i];
    if (!machine.interactiveUser) continue;
    const LabAccount* user = lab->accounts_->FindQualified(*machine.interactiveUser);
    if (!user || user->use != SidNameUse::User) {
      throw LabError(file + ": machines[" + std::to_string(i) +
                     "].interactiveUser: no user account \"" + *machine.interactiveUser + "\"");
    }
  }
  // Hives are read last, so lab.json errors are reported before any file problem; the first bad
  // HKLM.reg stops loading.
  for (auto& machine : lab->machines_)
    machine->hklm_ = ReadMachineHive(machine->folder(), machine->config());
  return lab;
}

LabMachine* Lab::FindMachine(std::string_view nameOrAddress) {
  const std::string_view name = StripBackslashes(nameOrAddress);
  // A name wins over an address; only when no machine has that name is the text parsed as dotted
  // IPv4 and looked up.
  if (auto it = byName_.find(UpperName(name)); it != byName_.end()) return it->second;
  if (auto address = ParseIpv4(std::string(name))) {
    if (auto it = byAddress_.find(*address); it != byAddress_.end()) return it->second;
  }
  return nullptr;
}

WinError Lab::CallFault(LabMachine& machine, std::string_view call, std::string_view name) {
  const auto& faults = machine.config().faults.calls;
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const CallFaultConfig& fault = faults[i];
    // A fault matches on the exact call name and, when it has a name, on the name argument by
    // NamesEqual; an empty fault name matches any argument.
    if (fault.call != call || (!fault.name.empty() && !NamesEqual(fault.name, name))) continue;
    // Each fault counts its own matching calls, even those outside its window; faults after the
    // one that fires are not counted for this call.
    const std::uint64_t seen = machine.faultCalls_[i].fetch_add(1);
    // Fires when after <= seen < after + times, or from after onward with no end when times is
    // zero: with after 2 and times 1, calls 0 and 1 pass, call 2 fails and call 3 passes.
    if (seen < fault.after || (fault.times && seen >= fault.after + fault.times)) continue;
    if (fault.raise) {
      throw LabFault(std::string(call) + " raised on " + machine.name() + " (a fault of the lab)");
    }
    return fault.error;
  }
  return kErrorSuccess;
}

WinError Lab::Reach(LabMachine& machine, Facility facility, std::string_view call,
                    std::optional<double> maxWaitMs) {
  // Per-facility counts include calls to the local computer, which return below before any delay.
  machine.calls_[static_cast<std::size_t>(facility)].fetch_add(1, std::memory_order_relaxed);
  const bool echo = facility == Facility::Icmp;
  // An echo right after an echo reads totalCalls_ without adding; other calls skip the exchange
  // and always add. Echo, echo, registry gives counts 1, 1, 2.
  const std::uint64_t count = echo && machine.lastCallWasEcho_.exchange(true)
                                  ? machine.totalCalls_.load(std::memory_order_relaxed)
                                  : machine.totalCalls_.fetch_add(1, std::memory_order_relaxed) + 1;
  // Any other call ends the run of echoes, so the next echo counts again.
  if (!echo) machine.lastCallWasEcho_.store(false);
  if (&machine == local_) return kErrorSuccess;
  ledger_.Add(call);

  const MachineConfig& config = machine.config();
  // With ports filtered and ping on, only echoes get through; other calls wait the machine's
  // connect time-out, or the lab's, then fail. With ping off a call waits only rttMs.
  const bool dropped = config.portsFiltered && config.ping && !echo;
  double delayMs =
      dropped ? config.connectTimeoutMs.value_or(config_.connectTimeoutMs) : config.rttMs;
  // The cap applies before scaling: a 3000 ms time-out capped at 1000 with time scale 0.5 sleeps
  // 500 ms.
  if (maxWaitMs) delayMs = std::min(delayMs, *maxWaitMs);
  delayMs *= timeScale_.load(std::memory_order_relaxed);
  // Added after scaling, so the slow-share delay is slept in full even at time scale 0.
  if (facility == Facility::Files && !dropped) delayMs += config.faults.slowShareMs;
  if (delayMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));

  // Order of checks: unreachable or dropped, then the offline threshold, then the refusal
  // threshold. With offlineAfterCalls 3, counts 1 to 3 pass and count 4 fails; a zero threshold is
  // off.
  if (!config.ping || dropped) return kErrorBadNetPath;
  if (config.faults.offlineAfterCalls && count > config.faults.offlineAfterCalls) {
    return kErrorBadNetPath;
  }
  if (config.faults.refuseAfterCalls && count > config.faults.refuseAfterCalls) {
    return kErrorAccessDenied;
  }
  return kErrorSuccess;
}

bool Lab::BulkEchoAnswers(LabMachine& machine) {
  bulkEchoes_.fetch_add(1, std::memory_order_relaxed);
  // Uses the same echo-run counting as Reach, but adds no facility count, ledger entry, delay or
  // refusal check.
  const std::uint64_t count = machine.lastCallWasEcho_.exchange(true)
                                  ? machine.totalCalls_.load(std::memory_order_relaxed)
                                  : machine.totalCalls_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (&machine == local_) return true;
  const MachineConfig& config = machine.config();
  return config.ping &&
         !(config.faults.offlineAfterCalls && count > config.faults.offlineAfterCalls);
}

void Lab::ReachBrowser() {
  browseCalls_.fetch_add(1, std::memory_order_relaxed);
  // Counted even when the scaled delay is zero and nothing is slept.
  const double delayMs = config_.browseRttMs * timeScale_.load(std::memory_order_relaxed);
  if (delayMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
}

const LabAccount& Lab::EffectiveAccount(const LabMachine& machine) const {
  std::lock_guard lock(sessionsMutex_);
  auto it = sessions_.find(UpperName(machine.name()));
  return it != sessions_.end() ? *it->second.account : *identity_;
}

std::shared_ptr<Lab::SessionHold> Lab::HoldSession(const LabMachine& machine) {
  if (&machine == local_) return nullptr;
  const std::string key = UpperName(machine.name());
  std::lock_guard lock(sessionsMutex_);
  // emplace keeps an existing session and its account, so a hold joins a session opened under
  // another user; only a new session takes the identity and a fresh id.
  auto [it, added] = sessions_.emplace(key, Session{identity_, nextSession_, false, 0});
  if (added) ++nextSession_;
  ++it->second.holders;
  // shared_from_this keeps the lab alive through the hold, so the lab must be owned by a
  // shared_ptr, as Load arranges; the id lets the release tell this session from a later one under
  // the same key.
  return std::make_shared<SessionHold>(shared_from_this(), key, it->second.id);
}

void Lab::ReleaseSession(const std::string& machine, std::uint64_t session) {
  std::lock_guard lock(sessionsMutex_);
  auto it = sessions_.find(machine);
  // A session that was cancelled and reopened has a new id, so a stale hold leaves it alone.
  if (it == sessions_.end() || it->second.id != session) return;  // cancelled meanwhile
  // Explicit sessions outlive their holders; only CloseSession ends them.
  if (--it->second.holders == 0 && !it->second.explicitUse) sessions_.erase(it);
}

bool Lab::HasAdminRights(const LabMachine& machine) const {
  return accounts_->IsAdministrator(machine.config(), EffectiveAccount(machine));
}

WinError Lab::OpenSession(std::string_view machineName, std::string_view user,
                          const std::string* password) {
  LabMachine* machine = FindMachine(machineName);
  if (!machine) return kErrorBadNetPath;
  // Reach runs before the fault and credential checks, so a logon to an unreachable machine fails
  // there, and every attempt costs a round trip.
  if (WinError error = Reach(*machine, Facility::Network, calls::kNetworkCall)) return error;
  if (WinError error = CallFault(*machine, "AddConnection", user)) return error;

  const LabAccount* account = identity_;
  if (!user.empty()) {
    account = accounts_->LookupName(machine->config(), user);
    if (!account || account->use != SidNameUse::User) return kErrorLogonFailure;
    // No password given means "the default password of this logon": right only for the
    // identity the program runs as.
    const bool passwordOk =
        password ? account->password.value_or("") == *password : account == identity_;
    // An account without a password matches only an empty given password.
    if (!passwordOk) return kErrorLogonFailure;
  }
  std::lock_guard lock(sessionsMutex_);
  auto [it, added] =
      sessions_.emplace(UpperName(machine->name()), Session{account, nextSession_, true, 0});
  if (added) ++nextSession_;
  // A second logon under the same account succeeds and also makes a session opened by holds
  // explicit; under another user it fails and changes nothing.
  if (!added && it->second.account != account) return kErrorSessionCredentialConflict;
  it->second.explicitUse = true;  // now a connection of its own, which a cancel ends
  return kErrorSuccess;
}

WinError Lab::CloseSession(std::string_view machineName) {
  LabMachine* machine = FindMachine(machineName);
  if (!machine) return kErrorNotConnected;
  // The fault is checked before the session lookup, so it applies even when no session exists.
  if (WinError error = CallFault(*machine, "CancelConnection")) return error;
  std::lock_guard lock(sessionsMutex_);
  auto it = sessions_.find(UpperName(machine->name()));
  // Sessions opened only by holds are not connections of this kind; they stay with their holders.
  if (it == sessions_.end() || !it->second.explicitUse) return kErrorNotConnected;
  // A forced cancel: handles still riding on the session lose it.
  sessions_.erase(it);
  return kErrorSuccess;
}

WinError Lab::MapDrivePath(const LabMachine& machine, std::string_view windowsPath,
                           std::filesystem::path* real) const {
  // Needs a letter and a colon first: C: and c:\x pass, while a UNC path or a bare letter gives
  // path-not-found.
  if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
    return kErrorPathNotFound;
  }
  // The letter names a folder in the machine folder, matched ignoring case, which must exist while
  // the rest of the path need not; C:\a\..\b maps to C/b there.
  const std::filesystem::path drive =
      ResolveIgnoringCase(machine.folder(), {std::string(1, windowsPath[0])});
  if (!std::filesystem::is_directory(drive)) return kErrorPathNotFound;
  *real = ResolveIgnoringCase(drive, SplitWindowsPath(windowsPath.substr(2)));
  return kErrorSuccess;
}

bool Lab::IsFileInUse(LabMachine& machine, const std::filesystem::path& real) {
  {
    std::lock_guard lock(machine.registryMutex());
    // Building HKEY_USERS first marks the user hives' files in use; the registry lock is dropped
    // before the check.
    machine.Users(*this);
  }
  return IsFileInUse(real);
}

bool Lab::IsFileInUse(const std::filesystem::path& real) const {
  std::lock_guard lock(inUseMutex_);
  // Paths are normalised both on insert and on lookup, so a/./b and a/b match; letter case and
  // links are not resolved.
  return inUse_.count(real.lexically_normal()) > 0;
}

void Lab::MarkInUse(const std::filesystem::path& real, bool inUse) {
  std::lock_guard lock(inUseMutex_);
  if (inUse) {
    inUse_.insert(real.lexically_normal());
  } else {
    inUse_.erase(real.lexically_normal());
  }
}

CallCounts Lab::Counts(std::string_view machineName) const {
  CallCounts counts;
  auto it = byName_.find(UpperName(StripBackslashes(machineName)));
  if (it == byName_.end()) return counts;
  for (std::size_t i = 0; i < kFacilityCount; ++i)
    counts.calls[i] = it->second->calls_[i].load();
  return counts;
}

CallCounts Lab::TotalCounts() const {
  CallCounts counts;
  for (const auto& machine : machines_) {
    for (std::size_t i = 0; i < kFacilityCount; ++i)
      counts.calls[i] += machine->calls_[i].load();
  }
  // Browse calls belong to no machine, so they appear only in the total, under Network.
  counts.calls[static_cast<std::size_t>(Facility::Network)] += browseCalls_.load();
  return counts;
}

void Lab::ResetCounts() {
  // Fault counters and sessions are not reset.
  ledger_.Reset();
  for (auto& machine : machines_) {
    for (auto& count : machine->calls_)
      count.store(0);
    machine->totalCalls_.store(0);
    machine->lastCallWasEcho_.store(false);
  }
  browseCalls_.store(0);
  bulkEchoes_.store(0);
}

std::vector<std::string> Lab::UserHives(std::string_view machineName) {
  std::vector<std::string> names;
  LabMachine* machine = FindMachine(machineName);
  if (!machine) return names;
  std::lock_guard lock(machine->registryMutex());
  // The hives come from Users, so asking builds HKEY_USERS and mounts its files on first use.
  for (const auto& key : machine->Users(*this)->subKeys())
    names.push_back(key->name());
  return names;
}

}  // namespace lw::platform::lab
