/*
 * Reads WMI details of a remote machine through the platform's WMI interface and turns each kind
 * of failure into the text stored in the detail. ReadWmiRow runs the query, takes the requested
 * properties from the first row, and passes any failure text through Failure, which also records
 * it as the library's last error. ReadWmiProperty is the one-property form built on it.
 */
#include "discovery/details/WmiDetail.h"

#include "adminlib/LastError.h"

namespace lw::discovery {
namespace {

// Removes any number of leading backslashes, so \\PC1 and PC1 both query PC1.
std::string_view WithoutBackslashes(std::string_view machine) {
  while (!machine.empty() && machine.front() == '\\')
    machine.remove_prefix(1);
  return machine;
}

std::string Failure(std::string text) {
  adminlib::SetLastErrorText(text, false, adminlib::kVktErrorOwnText);
  return text;
}

}  // namespace

std::string WmiErrorText(std::string_view message) {
  return "<WMI " + std::string(message) + ">";
}

std::string ReadWmiRow(platform::Platform& p, std::string_view machine, std::string_view query,
                       std::initializer_list<std::string_view> properties,
                       std::vector<std::string>& values) {
  values.clear();
  // A platform without a WMI interface answers the same as a connection WMI reports as
  // unavailable.
  if (!p.wmi) return Failure(std::string(kWmiNotAvailable));
  const platform::WmiResult result = p.wmi->QueryFirst(WithoutBackslashes(machine), query);
  switch (result.status) {
    case platform::WmiStatus::NotAvailable:
      return Failure(std::string(kWmiNotAvailable));
    case platform::WmiStatus::Error:
      return Failure(WmiErrorText(result.message));
    case platform::WmiStatus::NoRow:
      return Failure(std::string(kWmiItemNotAvailable));
    case platform::WmiStatus::Row:
      break;
  }
  // Properties are checked in the order given. One missing property discards the values already
  // read, so a failure never leaves a partial row.
  for (std::string_view property : properties) {
    const std::string* value = result.Property(property);
    if (!value) {
      values.clear();
      return Failure(std::string(kWmiItemNotAvailable));
    }
    values.push_back(*value);
  }
  return {};
}

std::string ReadWmiProperty(platform::Platform& p, std::string_view machine, std::string_view query,
                            std::string_view property) {
  std::vector<std::string> values;
  const std::string failure = ReadWmiRow(p, machine, query, {property}, values);
  // On success `values` holds exactly one entry, the single property asked for.
  return failure.empty() ? values.front() : failure;
}

}  // namespace lw::discovery
