/*
 * Loads lab.json into a LabConfig and rejects anything malformed with a LabError that names the
 * file and the JSON path of the problem. The text is parsed by a SAX builder that adds line and
 * column to number errors, then walked with Reader, which carries the dotted path and converts
 * each field with type and range checks. Per-item readers fill the config inside one try block
 * that turns library exceptions into placed errors. A second pass checks names across the
 * document: duplicate domains and machines, unknown domains, missing machine folders, controllers,
 * the local computer, providers and browse faults.
 */
#include "platform/lab/LabConfig.h"

#include "platform/api/LocalFile.h"
#include "platform/regfile/RegTree.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace lw::platform::lab {
namespace {

using regfile::UpperName;

using nlohmann::json;

// Walks the JSON document remembering where it is, so every complaint names its place.
class Reader {
 public:
  // node_ is held by reference, so every Reader, including those At returns, must not outlive the
  // parsed document.
  Reader(std::string file, const json& node, std::string place)
      : file_(std::move(file)), node_(node), place_(std::move(place)) {}

  // Messages read "file: place: problem", and an empty place prints as "top level". Fail is marked
  // [[noreturn]], so callers need no return value after it.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw LabError(file_ + ": " + (place_.empty() ? "top level" : place_) + ": " + problem);
  }

  // Uses json::at, which throws json::out_of_range for an absent key; callers check Has first, and
  // ParseLabConfig catches anything that slips through.
  Reader At(const std::string& key) const {
    return Reader(file_, node_.at(key), place_.empty() ? key : place_ + "." + key);
  }
  // Indices are appended without a dot: At("machines") then At(2) gives "machines[2]", and a
  // further At("name") gives "machines[2].name".
  Reader At(std::size_t index) const {
    return Reader(file_, node_.at(index), place_ + "[" + std::to_string(index) + "]");
  }
  // A member written as null counts as absent, so optional fields fall back to their defaults.
  bool Has(const std::string& key) const { return node_.contains(key) && !node_[key].is_null(); }

  void ExpectObject() const {
    if (!node_.is_object()) Fail("must be an object");
  }
  /// Visits every element of an array member (absent = none).
  void ForEach(const std::string& key, const std::function<void(const Reader&)>& visit) const {
    // An absent or null member is an empty list; a present member that is not an array fails at
    // its own place.
    if (!Has(key)) return;
    const Reader list = At(key);
    if (!list.node_.is_array()) list.Fail("must be an array");
    for (std::size_t i = 0; i < list.node_.size(); ++i)
      visit(list.At(i));
  }
  /// Visits every member of an object member (absent = none).
  void ForEachMember(const std::string& key,
                     const std::function<void(const std::string&, const Reader&)>& visit) const {
    if (!Has(key)) return;
    At(key).ForEachOwnMember(visit);
  }
  // Items come in the key order of nlohmann's default object type, which is sorted, not in file
  // order; services and WMI properties are visited that way.
  void ForEachOwnMember(const std::function<void(const std::string&, const Reader&)>& visit) const {
    ExpectObject();
    for (const auto& [name, value] : node_.items()) {
      visit(name, Reader(file_, value, place_ + "." + name));
    }
  }
  /// A scalar as text: WMI properties may be written as numbers or texts.
  std::string ScalarText() const {
    // Numbers and booleans keep their JSON spelling through dump(): 42 becomes "42" and true
    // becomes "true".
    if (node_.is_string()) return node_.get<std::string>();
    if (node_.is_number() || node_.is_boolean()) return node_.dump();
    Fail("must be a text or a number");
  }

  std::string String() const {
    if (!node_.is_string()) Fail("must be a text");
    return node_.get<std::string>();
  }
  // Required form: absence fails with a message naming the key, and a value that is not text fails
  // at the member's own place.
  std::string String(const std::string& key) const {
    if (!Has(key)) Fail("\"" + key + "\" is missing");
    return At(key).String();
  }
  // Optional form: only absence or null uses the fallback; a present value of the wrong type still
  // fails.
  std::string String(const std::string& key, const std::string& fallback) const {
    return Has(key) ? At(key).String() : fallback;
  }
  // Only JSON true or false is accepted; 0 and 1 are refused.
  bool Bool(const std::string& key, bool fallback) const {
    if (!Has(key)) return fallback;
    if (!node_[key].is_boolean()) At(key).Fail("must be true or false");
    return node_[key].get<bool>();
  }
  // The range is inclusive at both ends, and the message prints the bounds, for example "must lie
  // from 0 to 60000".
  double Number(const std::string& key, double fallback, double min, double max) const {
    if (!Has(key)) return fallback;
    if (!node_[key].is_number()) At(key).Fail("must be a number");
    const double value = node_[key].get<double>();
    if (value < min || value > max) {
      std::ostringstream range;
      range << "must lie from " << min << " to " << max;
      At(key).Fail(range.str());
    }
    return value;
  }
  std::uint64_t Unsigned(const std::string& key, std::uint64_t fallback, std::uint64_t max) const {
    if (!Has(key)) return fallback;
    // nlohmann stores non-negative integer literals as unsigned, so -1, 2.5 and also 3.0 are
    // refused here.
    if (!node_[key].is_number_unsigned()) At(key).Fail("must be a whole number of 0 or more");
    const auto value = node_[key].get<std::uint64_t>();
    // The maximum is checked before callers narrow the value, so their casts to 32 bits cannot
    // wrap.
    if (value > max) At(key).Fail("must be at most " + std::to_string(max));
    return value;
  }
  // A missing key fails in String; text that Sid::Parse rejects fails at the key's place with the
  // text quoted.
  Sid SidValue(const std::string& key) const {
    const std::string text = String(key);
    auto sid = Sid::Parse(text);
    if (!sid) At(key).Fail("\"" + text + "\" is not a SID");
    return *sid;
  }
  bool IsArray() const { return node_.is_array(); }
  // Does no array check of its own; callers test IsArray first.
  void ForEachElement(const std::function<void(const Reader&)>& visit) const {
    for (std::size_t i = 0; i < node_.size(); ++i)
      visit(At(i));
  }
  // An absent list gives an empty vector; each element must be text.
  std::vector<std::string> Strings(const std::string& key) const {
    std::vector<std::string> items;
    ForEach(key, [&](const Reader& item) { items.push_back(item.String()); });
    return items;
  }

 private:
  std::string file_;
  const json& node_;
  std::string place_;
};

// Builds the document like json::parse, but a number too large for a double (1e999) is refused
// with its line and column as a syntax error is: the library reports it as out of range,
// without the place, so it is caught here where the place is known.
class DocumentBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // Passing false turns off exceptions in the base parser, so errors reach parse_error instead of
  // being thrown. sax_parse is given this derived type, so its parse_error hides the base one.
  DocumentBuilder(json& document, std::string text)
      : json_sax_dom_parser(document, false), text_(std::move(text)) {}

  bool parse_error(std::size_t position, const std::string& /*token*/,
                   const nlohmann::detail::exception& error) {
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i + 1 < position && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    std::string what = error.what();
    // Drops the library's bracketed exception tag and the space after it, keeping only the
    // message.
    if (const std::size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    // Syntax errors name their place themselves.
    const bool placed = what.starts_with("parse error at line");
    // Messages that already carry their line and column, as syntax errors do, are kept as they
    // are; others get the computed place in front.
    problem_ = placed ? what
                      : "line " + std::to_string(line) + ", column " +
                            std::to_string(position - lineStart) + ": " + what;
    // Returning false stops the parse.
    return false;
  }
  // Stays empty until parse_error runs.
  const std::string& problem() const { return problem_; }

 private:
  std::string text_;
  std::string problem_;
};

// The whole stream is read into text first, because the builder needs the raw characters to count
// lines.
json ParseJson(std::istream& in, const std::string& file) {
  std::string text;
  char buffer[8192];
  // The final read fails on a partial chunk yet still sets gcount, so the loop appends that tail
  // before it stops.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  // bad() marks a real read error, as opposed to reaching the end of input.
  if (in.bad()) throw LabError(file + ": cannot be read");
  json document;
  DocumentBuilder builder(document, text);
  // A failure is caught either by sax_parse's result or by a recorded problem.
  if (!json::sax_parse(text, &builder) || !builder.problem().empty()) {
    throw LabError(file + ": not valid JSON: " + builder.problem());
  }
  return document;
}

// rid is required, but Unsigned returns 0 when it is absent, so absence is checked separately
// afterwards; an explicit 0 is accepted.
AccountConfig ReadAccount(const Reader& r) {
  r.ExpectObject();
  AccountConfig account;
  account.name = r.String("name");
  if (account.name.empty()) r.At("name").Fail("must not be empty");
  account.rid = static_cast<std::uint32_t>(r.Unsigned("rid", 0, 0xFFFFFFFF));
  if (!r.Has("rid")) r.Fail("\"rid\" is missing");
  // type defaults to "user", and only the lower-case spellings match.
  const std::string type = r.String("type", "user");
  if (type == "user") {
    account.type = AccountType::User;
  } else if (type == "group") {
    account.type = AccountType::Group;
  } else if (type == "alias") {
    account.type = AccountType::Alias;
  } else {
    r.At("type").Fail("must be user, group or alias, not \"" + type + "\"");
  }
  // password stays nullopt when absent, which differs from an empty password.
  if (r.Has("password")) account.password = r.String("password");
  account.members = r.Strings("members");
  return account;
}

// Names are compared in their UpperName form, so "Alice" and "ALICE" clash, and RIDs must also be
// unique within the list. Failures point at the list's owner, not at the entry.
void CheckUniqueAccounts(const Reader& r, const std::vector<AccountConfig>& accounts) {
  std::set<std::string> names;
  std::set<std::uint32_t> rids;
  for (const auto& account : accounts) {
    if (!names.insert(UpperName(account.name)).second) {
      r.Fail("account \"" + account.name + "\" is listed twice");
    }
    if (!rids.insert(account.rid).second) {
      r.Fail("RID " + std::to_string(account.rid) + " is used twice");
    }
  }
}

// A machine SID for labs that leave it out: stable, derived from the name.
Sid SidFromName(const std::string& name) {
  // Three running hashes with different seeds walk the upper-cased name, so names differing only
  // in case give the same SID. The result has identifier authority 5 and sub-authorities 21 plus
  // the three hash values.
  std::uint32_t hash[3] = {2166136261u, 16777619u, 374761393u};
  for (unsigned char c : UpperName(name)) {
    for (auto& h : hash)
      h = (h ^ c) * 16777619u + 0x9E3779B9u;
  }
  Sid sid;
  sid.authority = {0, 0, 0, 0, 0, 5};
  sid.subAuthorities = {21, hash[0], hash[1], hash[2]};
  return sid;
}

// A class is one row (an object of properties) or an array of rows.
WmiClassConfig ReadWmiClass(const std::string& className, const Reader& rows) {
  // An object yields one row; an array yields one row per element, and each element must be an
  // object.
  WmiClassConfig wmiClass{className, {}};
  auto readRow = [&](const Reader& row) {
    auto& properties = wmiClass.rows.emplace_back();
    row.ForEachOwnMember([&](const std::string& property, const Reader& value) {
      properties.emplace_back(property, value.ScalarText());
    });
  };
  if (rows.IsArray()) {
    rows.ForEachElement(readRow);
  } else {
    readRow(rows);
  }
  return wmiClass;
}

BrowseFaultConfig ReadBrowseFault(const Reader& r) {
  r.ExpectObject();
  BrowseFaultConfig fault;
  // provider and domain stay nullopt when absent; a domain is accepted only together with a
  // provider.
  if (r.Has("provider")) fault.provider = r.String("provider");
  if (r.Has("domain")) fault.domain = r.String("domain");
  if (fault.domain && !fault.provider) r.At("domain").Fail("needs a \"provider\"");
  // Zero means "not set" for both error codes, so a fault whose errors are all 0 is refused below.
  fault.openError = static_cast<std::uint32_t>(r.Unsigned("openError", 0, 0xFFFFFFFF));
  fault.enumError = static_cast<std::uint32_t>(r.Unsigned("enumError", 0, 0xFFFFFFFF));
  fault.afterEntries = static_cast<std::uint32_t>(r.Unsigned("afterEntries", 0, 0xFFFFFFFF));
  fault.extendedError = r.String("extendedError", "");
  fault.extendedProvider = r.String("extendedProvider", "");
  if (!fault.openError && !fault.enumError) r.Fail("needs an \"openError\" or an \"enumError\"");
  return fault;
}

// The API functions whose calls a lab can make fail.
constexpr const char* kFaultableCalls[] = {"ConnectRegistry",    "OpenKey",
                                           "CreateKey",          "DeleteKey",
                                           "QueryValue",         "SetValue",
                                           "DeleteValue",        "EnumKeys",
                                           "EnumValues",         "LoadKey",
                                           "UnLoadKey",          "OpenManager",
                                           "OpenService",        "QueryStatus",
                                           "QueryConfig",        "Start",
                                           "AddConnection",      "CancelConnection",
                                           "LookupAccountName",  "LookupAccountSid",
                                           "QueryPrimaryDomain", "RemoteTOD",
                                           "GetDCName",          "UserGetGroups",
                                           "UserGetLocalGroups", "WkstaTransportEnum",
                                           "CreateFile",         "ReadFile",
                                           "WriteFile",          "FlushFileBuffers",
                                           "CopyFile",           "MoveFile",
                                           "DeleteFile",         "CreateDirectory",
                                           "RemoveDirectory",    "GetFileAttributes",
                                           "SetFileAttributes",  "FindFirstFile"};

CallFaultConfig ReadCallFault(const Reader& r) {
  r.ExpectObject();
  CallFaultConfig fault;
  // The call name must match an entry of kFaultableCalls exactly, case included.
  fault.call = r.String("call");
  bool known = false;
  for (const char* call : kFaultableCalls)
    known = known || fault.call == call;
  if (!known) r.At("call").Fail("\"" + fault.call + "\" is no call a fault can be put on");
  fault.name = r.String("name", "");
  // after and times default to 0 and accept the full 64-bit range.
  fault.after = r.Unsigned("after", 0, UINT64_MAX);
  fault.times = r.Unsigned("times", 0, UINT64_MAX);
  fault.error = static_cast<std::uint32_t>(r.Unsigned("error", 0, 0xFFFFFFFF));
  fault.raise = r.Bool("raise", false);
  // Exactly one of the two is required: raise together with a nonzero error fails, and so does
  // neither.
  if (fault.raise == (fault.error != 0)) r.Fail("a call fault needs either \"error\" or \"raise\"");
  return fault;
}

MachineConfig ReadMachine(const Reader& r) {
  r.ExpectObject();
  MachineConfig m;
  m.name = r.String("name");
  // A name must have 1 to 15 characters and contain no backslash, slash, colon, wildcard, quote,
  // angle bracket, pipe, space or dot.
  if (m.name.empty() || m.name.size() > 15) r.At("name").Fail("must have 1 to 15 characters");
  if (m.name.find_first_of("\\/:*?\"<>| .") != std::string::npos) {
    r.At("name").Fail("\"" + m.name + "\" is not a computer name");
  }
  m.domain = r.String("domain");
  // Without "sid", the SID comes from SidFromName, so it is the same on every load.
  m.sid = r.Has("sid") ? r.SidValue("sid") : SidFromName(m.name);
  m.os = r.String("os");
  // Only the presence of a dot is checked: "10.0" passes and "10" fails.
  if (m.os.find('.') == std::string::npos) r.At("os").Fail("must be \"major.minor\"");
  if (r.Has("address")) {
    const std::string text = r.String("address");
    m.address = ParseIpv4(text);
    if (!m.address) r.At("address").Fail("\"" + text + "\" is not an IPv4 address");
  }
  m.reverseName = r.String("reverseName", "");
  m.ping = r.Bool("ping", true);
  // rttMs defaults to 1 ms and may range from 0 to 60000.
  m.rttMs = r.Number("rttMs", 1.0, 0.0, 60000.0);
  m.portsFiltered = r.Bool("portsFiltered", false);
  // Assigned only when written, so otherwise the member keeps its default.
  if (r.Has("connectTimeoutMs"))
    m.connectTimeoutMs = r.Number("connectTimeoutMs", 0.0, 0.0, 600000.0);
  m.browse = r.Bool("browse", true);
  m.comment = r.String("comment", "");
  if (r.Has("interactiveUser")) m.interactiveUser = r.String("interactiveUser");
  m.administrators = r.Strings("administrators");
  r.ForEach("accounts", [&](const Reader& a) { m.accounts.push_back(ReadAccount(a)); });
  CheckUniqueAccounts(r, m.accounts);
  // Services are keyed by member name. state defaults to running, start defaults to succeeds, and
  // startDelayMs may reach 3600000 (one hour).
  r.ForEachMember("services", [&](const std::string& name, const Reader& s) {
    s.ExpectObject();
    ServiceConfigEntry service;
    service.name = name;
    const std::string state = s.String("state", "running");
    if (state == "running") {
      service.state = ServiceStateConfig::Running;
    } else if (state == "stopped") {
      service.state = ServiceStateConfig::Stopped;
    } else if (state == "disabled") {
      service.state = ServiceStateConfig::Disabled;
    } else {
      s.At("state").Fail("must be running, stopped or disabled, not \"" + state + "\"");
    }
    const std::string start = s.String("start", "succeeds");
    if (start == "succeeds") {
      service.start = ServiceStartConfig::Succeeds;
    } else if (start == "refused") {
      service.start = ServiceStartConfig::Refused;
    } else if (start == "denied") {
      service.start = ServiceStartConfig::Denied;
    } else {
      s.At("start").Fail("must be succeeds, refused or denied, not \"" + start + "\"");
    }
    service.startDelayMs = static_cast<std::uint32_t>(s.Unsigned("startDelayMs", 0, 3600000));
    m.services.push_back(service);
  });
  if (r.Has("wmi")) {
    // The list is emplaced before reading, so "wmi": {} gives an engaged but empty list, unlike an
    // absent member.
    m.wmi.emplace();
    r.ForEachMember("wmi", [&](const std::string& className, const Reader& rows) {
      m.wmi->push_back(ReadWmiClass(className, rows));
    });
  }
  if (r.Has("wmiError")) m.wmiError = r.String("wmiError");
  if (r.Has("timeOfDay")) {
    const Reader tod = r.At("timeOfDay");
    tod.ExpectObject();
    if (tod.Has("timezoneMinutesWest")) {
      // The fallback -1 is never used because Has was checked. The cast truncates toward zero, so
      // 90.9 becomes 90.
      const double minutes = tod.Number("timezoneMinutesWest", -1, -1440, 1440);
      m.timezoneMinutesWest = static_cast<std::int32_t>(minutes);
    }
  }
  r.ForEach("transports", [&](const Reader& t) {
    t.ExpectObject();
    TransportConfig transport;
    transport.name = t.String("name");
    transport.address = t.String("address");
    // The address needs exactly twelve hexadecimal digits in either case, such as "0a1b2c3d4e5f",
    // with no separators.
    if (transport.address.size() != 12 ||
        transport.address.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      t.At("address").Fail("must be 12 hexadecimal digits");
    }
    transport.qos = static_cast<std::uint32_t>(t.Unsigned("qos", 0, 0xFFFFFFFF));
    m.transports.push_back(transport);
  });
  if (r.Has("faults")) {
    const Reader f = r.At("faults");
    f.ExpectObject();
    // Both call counters default to 0, and slowShareMs is capped at 60000.
    m.faults.refuseAfterCalls = f.Unsigned("refuseAfterCalls", 0, UINT64_MAX);
    m.faults.offlineAfterCalls = f.Unsigned("offlineAfterCalls", 0, UINT64_MAX);
    m.faults.slowShareMs = static_cast<std::uint32_t>(f.Unsigned("slowShareMs", 0, 60000));
    f.ForEach("calls", [&](const Reader& c) { m.faults.calls.push_back(ReadCallFault(c)); });
  }
  return m;
}

}  // namespace

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
  std::uint32_t address = 0;
  int parts = 0;
  std::size_t pos = 0;
  while (parts < 4) {
    std::size_t end = pos;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
      ++end;
    if (end == pos || end - pos > 3) return std::nullopt;
    // At most three digits reach stoi, so it cannot overflow.
    const int value = std::stoi(text.substr(pos, end - pos));
    if (value > 255) return std::nullopt;
    // Each part shifts the earlier ones up by 8 bits, which leaves the first part in the top byte.
    address = (address << 8) | static_cast<std::uint32_t>(value);
    ++parts;
    if (parts < 4) {
      if (end >= text.size() || text[end] != '.') return std::nullopt;
      pos = end + 1;
    } else if (end != text.size()) {
      return std::nullopt;
    }
  }
  return address;
}

std::string FormatIpv4(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

LabConfig ReadLabConfig(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "lab.json";
  const std::string file = path.string();
  std::string text;
  // The read is bounded by kMaxLabJsonBytes.
  const LocalReadStatus read = ReadLocalFile(path, kMaxLabJsonBytes, &text);
  // Missing or unreadable files get a hint that the folder may be wrong; any other status that is
  // not Ok uses LocalReadProblem's text.
  if (read == LocalReadStatus::Missing || read == LocalReadStatus::Unreadable)
    throw LabError(file + ": cannot be opened (is " + folder.string() + " a lab folder?)");
  if (read != LocalReadStatus::Ok)
    throw LabError(file + ": " + LocalReadProblem(read, kMaxLabJsonBytes));
  std::istringstream in(std::move(text));
  return ParseLabConfig(in, file, folder);
}

LabConfig ParseLabConfig(std::istream& in, const std::string& file,
                         const std::filesystem::path& folder) {
  // Parse errors are thrown from ParseJson before any field is read.
  const json document = ParseJson(in, file);
  const Reader top(file, document, "");
  top.ExpectObject();

  LabConfig lab;
  // A json::exception raised while reading fields, such as at() on an absent key, is reported
  // through top.Fail and so placed at "top level".
  try {
    // format must be exactly 1; values above 1000 fail with the range message first.
    if (top.Unsigned("format", 0, 1000) != 1) top.Fail("\"format\" must be 1");
    lab.name = top.String("name", "");
    // timeScale defaults to 0 when absent.
    lab.timeScale = top.Number("timeScale", 0.0, 0.0, 1000.0);
    const std::string pingBackend = top.String("pingBackend", "lab");
    if (pingBackend == "host") {
      lab.pingBackend = PingBackend::Host;
    } else if (pingBackend != "lab") {
      top.At("pingBackend").Fail("must be \"lab\" or \"host\", not \"" + pingBackend + "\"");
    }
    lab.localComputer = top.String("localComputer");
    lab.identity = top.String("identity");
    // Only the presence of a backslash is checked.
    if (lab.identity.find('\\') == std::string::npos) {
      top.At("identity").Fail("must be DOMAIN\\user");
    }
    top.ForEach("providers", [&](const Reader& p) {
      p.ExpectObject();
      lab.providers.push_back({p.String("name"), p.Strings("domains")});
    });
    top.ForEach("domains", [&](const Reader& d) {
      d.ExpectObject();
      DomainConfig domain;
      domain.name = d.String("name");
      // A domain without a SID is a workgroup, and LabAccounts creates no accounts for it.
      if (d.Has("sid")) domain.sid = d.SidValue("sid");
      domain.controller = d.String("controller", "");
      d.ForEach("accounts", [&](const Reader& a) { domain.accounts.push_back(ReadAccount(a)); });
      CheckUniqueAccounts(d, domain.accounts);
      lab.domains.push_back(std::move(domain));
    });
    top.ForEach("machines", [&](const Reader& m) { lab.machines.push_back(ReadMachine(m)); });
    lab.browseRttMs = top.Number("browseRttMs", 1.0, 0.0, 60000.0);
    // The lab-wide connect timeout defaults to 21000 ms.
    lab.connectTimeoutMs = top.Number("connectTimeoutMs", 21000.0, 0.0, 600000.0);
    top.ForEach("browseFaults",
                [&](const Reader& f) { lab.browseFaults.push_back(ReadBrowseFault(f)); });
  } catch (const json::exception& error) {
    top.Fail(error.what());
  }

  // Cross-references.
  std::set<std::string> domainNames;
  // The cross-reference checks run only after every item is read, compare names in their UpperName
  // form, and name the entry each failure belongs to.
  for (const auto& domain : lab.domains) {
    if (!domainNames.insert(UpperName(domain.name)).second) {
      top.Fail("domain \"" + domain.name + "\" is listed twice");
    }
  }
  std::set<std::string> machineNames;
  for (std::size_t i = 0; i < lab.machines.size(); ++i) {
    const auto& machine = lab.machines[i];
    // The place is rebuilt from the document for the i-th machine, so the message points at that
    // array element.
    const Reader place = top.At("machines").At(i);
    if (!machineNames.insert(UpperName(machine.name)).second) {
      place.Fail("machine \"" + machine.name + "\" is listed twice");
    }
    if (!domainNames.count(UpperName(machine.domain))) {
      place.At("domain").Fail("no domain or workgroup \"" + machine.domain + "\"");
    }
    // Each machine needs a folder of its own name inside the lab folder.
    if (!std::filesystem::is_directory(folder / machine.name)) {
      place.Fail("its folder " + (folder / machine.name).string() + " is missing");
    }
  }
  // A controller answers for its domain, so it must be there to answer.
  for (std::size_t i = 0; i < lab.domains.size(); ++i) {
    const DomainConfig& domain = lab.domains[i];
    if (domain.controller.empty()) continue;
    bool found = false;
    // The controller must be a machine whose own domain is this domain; a machine of that name in
    // another domain does not count.
    for (const auto& machine : lab.machines) {
      found = found || (UpperName(machine.name) == UpperName(domain.controller) &&
                        UpperName(machine.domain) == UpperName(domain.name));
    }
    if (!found) {
      top.At("domains")
          .At(i)
          .At("controller")
          .Fail("no machine \"" + domain.controller + "\" in domain \"" + domain.name + "\"");
    }
  }
  if (!machineNames.count(UpperName(lab.localComputer))) {
    top.At("localComputer").Fail("no machine \"" + lab.localComputer + "\"");
  }
  for (std::size_t i = 0; i < lab.providers.size(); ++i) {
    for (const auto& name : lab.providers[i].domains) {
      if (!domainNames.count(UpperName(name))) {
        top.At("providers").At(i).Fail("no domain or workgroup \"" + name + "\"");
      }
    }
  }
  for (std::size_t i = 0; i < lab.browseFaults.size(); ++i) {
    const BrowseFaultConfig& fault = lab.browseFaults[i];
    const Reader place = top.At("browseFaults").At(i);
    // A fault without a provider passes this check; one that names a provider must match a
    // configured provider by NamesEqual.
    const bool knownProvider =
        !fault.provider ||
        std::any_of(lab.providers.begin(), lab.providers.end(), [&](const ProviderConfig& p) {
          return regfile::NamesEqual(p.name, *fault.provider);
        });
    if (!knownProvider) place.At("provider").Fail("no provider \"" + *fault.provider + "\"");
    if (fault.domain && !domainNames.count(UpperName(*fault.domain))) {
      place.At("domain").Fail("no domain or workgroup \"" + *fault.domain + "\"");
    }
  }
  return lab;
}

}  // namespace lw::platform::lab
