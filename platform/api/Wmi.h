#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw::platform {

/// How a WMI query ended. The three failures differ for the caller: a machine whose WMI answered
/// but had no row, a connection that failed with WMI's own message, and no WMI to ask at all.
enum class WmiStatus {
  Row,           // the first row is in `row`
  NoRow,         // connected, but the query gave no first row (no match, unknown class, bad query)
  Error,         // the connection failed; `message` is WMI's text of the error
  NotAvailable,  // WMI could not be reached without an error of its own (not installed, no COM)
};

/// The answer to one query: the first row's properties by name, when there is one.
struct WmiResult {
  WmiStatus status = WmiStatus::NotAvailable;
  std::string
      message;  // Error: WMI's text; NoRow: why the query failed, "" when it matched nothing
  std::vector<std::pair<std::string, std::string>> row;

  /// The property's value as text, ignoring the letter case of its name; null when the row does
  /// not have it.
  const std::string* Property(std::string_view name) const;
};

/// WMI scripting: connect to a machine's "root\cimv2" with the caller's own credentials, run a
/// WQL query there and read the first row. Each call makes its own connection.
class Wmi {
 public:
  virtual ~Wmi() = default;
  /// `machine` without backslashes; "" is the local computer.
  virtual WmiResult QueryFirst(std::string_view machine, std::string_view query) = 0;
};

}  // namespace lw::platform
