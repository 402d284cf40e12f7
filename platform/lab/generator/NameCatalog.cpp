/*
 * Holds fixed lists of first names, surnames, departments, domain names and organization names
 * used to generate the lab's people and machines. It also derives logon names from person names.
 * Each list is a function-local static built on first call and returned by reference, so the
 * reference stays valid for the rest of the program. The strings are literals, so the string_views
 * never dangle.
 */
#include "platform/lab/generator/NameCatalog.h"

namespace lw::labgen {

const std::vector<std::string_view>& FirstNames() {
  static const std::vector<std::string_view> kNames = {
      "James",    "Mary",     "John",    "Patricia",  "Robert",  "Jennifer", "Michael", "Linda",
      "William",  "Barbara",  "David",   "Susan",     "Richard", "Jessica",  "Joseph",  "Sarah",
      "Thomas",   "Karen",    "Charles", "Nancy",     "Daniel",  "Lisa",     "Matthew", "Betty",
      "Anthony",  "Sandra",   "Mark",    "Ashley",    "Paul",    "Emily",    "Steven",  "Donna",
      "Andrew",   "Michelle", "Kenneth", "Carol",     "Kevin",   "Amanda",   "Brian",   "Melissa",
      "George",   "Deborah",  "Edward",  "Stephanie", "Ronald",  "Rebecca",  "Timothy", "Laura",
      "Jason",    "Helen",    "Jeffrey", "Sharon",    "Ryan",    "Cynthia",  "Gary",    "Kathleen",
      "Nicholas", "Amy",      "Eric",    "Angela",    "Jacob",   "Anna",     "Frank",   "Ruth"};
  return kNames;
}

const std::vector<std::string_view>& Surnames() {
  static const std::vector<std::string_view> kNames = {
      "Smith",    "Johnson",   "Williams",   "Brown",     "Jones",    "Garcia",   "Miller",
      "Davis",    "Rodriguez", "Martinez",   "Hernandez", "Lopez",    "Gonzalez", "Wilson",
      "Anderson", "Thomas",    "Taylor",     "Moore",     "Jackson",  "Martin",   "Lee",
      "Perez",    "Thompson",  "White",      "Harris",    "Sanchez",  "Clark",    "Ramirez",
      "Lewis",    "Robinson",  "Walker",     "Young",     "Allen",    "King",     "Wright",
      "Scott",    "Torres",    "Nguyen",     "Hill",      "Flores",   "Green",    "Adams",
      "Nelson",   "Baker",     "Hall",       "Rivera",    "Campbell", "Mitchell", "Carter",
      "Roberts",  "Gomez",     "Phillips",   "Evans",     "Turner",   "Diaz",     "Parker",
      "Cruz",     "Edwards",   "Collins",    "Reyes",     "Stewart",  "Morris",   "Morales",
      "Murphy",   "Cook",      "Rogers",     "Gutierrez", "Ortiz",    "Morgan",   "Cooper",
      "Peterson", "Bailey",    "Reed",       "Kelly",     "Howard",   "Ramos",    "Kim",
      "Cox",      "Ward",      "Richardson", "Watson",    "Brooks",   "Chavez",   "Wood",
      "James",    "Bennett",   "Gray",       "Mendoza",   "Ruiz",     "Hughes",   "Price",
      "Alvarez",  "Castillo",  "Sanders",    "Patel",     "Myers",    "Long",     "Ross"};
  return kNames;
}

const std::vector<Department>& Departments() {
  // Prefixes are short upper-case codes and all distinct, so each department's machines can be
  // told apart by prefix.
  static const std::vector<Department> kDepartments = {
      {"ACCT", "Accounting"}, {"HR", "Human resources"}, {"ENG", "Engineering"},
      {"MKT", "Marketing"},   {"OPS", "Operations"},     {"LEGAL", "Legal"},
      {"IT", "IT"},           {"SUP", "Support"},        {"FIN", "Finance"},
      {"SHIP", "Shipping"},   {"RND", "Research"},       {"RECP", "Reception"}};
  return kDepartments;
}

const std::vector<std::string_view>& DomainNamePool() {
  // Keep CORP first: reordering changes the domain that every lab without a given domain name
  // receives.
  static const std::vector<std::string_view> kNames = {"CORP", "SALES", "RESEARCH", "EUROPE",
                                                       "PLANT"};
  return kNames;
}

const std::vector<std::string_view>& OrganizationNames() {
  static const std::vector<std::string_view> kNames = {"Harrow & Finch Ltd", "Bluewater Logistics",
                                                       "Kestrel Instruments", "Alder Valley Mills"};
  return kNames;
}

// Keeps only ASCII letters, lower-cased: ("Mary", "O'Brien") gives "mobrien" and ("Anna",
// "Smith-Jones") gives "asmithjones". An empty first name leaves just the surname. Two people with
// the same initial and surname get the same logon name.
std::string LogonNameOf(std::string_view first, std::string_view last) {
  std::string name;
  auto add = [&name](char c) {
    // Only A to Z are shifted by 32. Digits, spaces, punctuation and non-ASCII bytes then fail the
    // next test and are dropped.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c >= 'a' && c <= 'z') name += c;
  };
  if (!first.empty()) add(first[0]);
  for (char c : last)
    add(c);
  return name;
}

}  // namespace lw::labgen
