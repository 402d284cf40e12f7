#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lw::labgen {

struct PersonName {
  std::string_view first;
  std::string_view last;
};

/// A department: the prefix of its machines' names and the words of their browse comments.
struct Department {
  std::string_view prefix;
  std::string_view title;
};

const std::vector<std::string_view>& FirstNames();
const std::vector<std::string_view>& Surnames();
const std::vector<Department>& Departments();
/// Names for domains when the caller gives none; the first is always used.
const std::vector<std::string_view>& DomainNamePool();
/// Invented company names for RegisteredOrganization.
const std::vector<std::string_view>& OrganizationNames();

/// "jsmith": first initial and surname in lower case, letters only.
std::string LogonNameOf(std::string_view first, std::string_view last);

}  // namespace lw::labgen
