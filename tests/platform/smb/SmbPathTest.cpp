/*
 * Checks the UNC path parser, the URL builder and ParentOf on fixed inputs, with no network
 * needed. Parsing splits a path into machine, share and path within the share, and refuses any
 * name that could send the request to a different machine, user or folder. SmbUrl percent-encodes
 * the path it is given.
 */
#include "platform/smb/SmbPath.h"

#include <gtest/gtest.h>

namespace lw::platform::smb {
namespace {

// The text to parse, the code expected, and the parts expected when that code is success.
struct ParseCase {
  const char* text;
  WinError error;
  const char* machine;
  const char* share;
  const char* path;
};

TEST(SmbPathTest, TakesUncPathsApartAndRefusesWhatCouldChangeTheTarget) {
  // Forward slashes are accepted, doubled backslashes collapse to one, and a trailing backslash is
  // dropped. A machine with no share is kErrorBadNetName, while an empty name or a drive path is
  // kErrorBadNetPath.
  const ParseCase cases[] = {
      {R"(\\PC01\C$\Users\Public\Desktop\a.lnk)", 0, "PC01", "C$", R"(Users\Public\Desktop\a.lnk)"},
      {R"(\\pc01\C$\)", 0, "pc01", "C$", ""},
      {"//10.0.0.5/ADMIN$/System32", 0, "10.0.0.5", "ADMIN$", "System32"},
      {R"(\\PC01\C$\a\\b\)", 0, "PC01", "C$", R"(a\b)"},
      {R"(\\PC01)", kErrorBadNetName, "PC01", "", ""},
      {R"(\\)", kErrorBadNetPath, "", "", ""},
      {R"(C:\Windows)", kErrorBadNetPath, "", "", ""},
      // A user, a port or an option in the name would change whom the request reaches.
      {R"(\\admin@PC01\C$)", kErrorBadNetPath, "", "", ""},
      {R"(\\PC01:139\C$)", kErrorBadNetPath, "", "", ""},
      {R"(\\PC01?debug=10\C$)", kErrorBadNetPath, "", "", ""},
      {R"(\\-PC01\C$)", kErrorBadNetPath, "", "", ""},
      // A path read from a machine must not climb out of the folder it names.
      {R"(\\PC01\C$\Users\..\..\ADMIN$)", kErrorBadPathname, "", "", ""},
      {R"(\\PC01\C$\.\Users)", kErrorBadPathname, "", "", ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    UncPath path;
    EXPECT_EQ(ParseUncPath(c.text, &path), c.error);
    // The parts are only checked on success, so the empty strings in failing rows are never
    // compared.
    if (c.error == kErrorSuccess) {
      EXPECT_EQ(path.machine, c.machine);
      EXPECT_EQ(path.share, c.share);
      EXPECT_EQ(path.path, c.path);
    }
  }
}

TEST(SmbPathTest, UrlsEncodeEveryByteThatIsNotPlainlySafe) {
  // Backslashes in the path become URL slashes, while the $ in C$ is left as it is.
  EXPECT_EQ(SmbUrl({"PC01", "C$", R"(Users\Public\Desktop\Notepad.lnk)"}),
            "smb://PC01/C$/Users/Public/Desktop/Notepad.lnk");
  // Space, parentheses, %, ?, #, ;, @ and : are all encoded, and % becomes %25, so encoded input
  // cannot be read as an escape.
  EXPECT_EQ(SmbUrl({"PC01", "C$", R"(Program Files (x86)\100%\a?b#c;d@e:f)"}),
            "smb://PC01/C$/Program%20Files%20%28x86%29/100%25/a%3Fb%23c%3Bd%40e%3Af");
  // Each byte of a multi-byte character is encoded on its own, in upper-case hex.
  EXPECT_EQ(SmbUrl({"PC01", "C$",
                    "Gr\xC3\xBC\xC3\x9F"
                    "e"}),
            "smb://PC01/C$/Gr%C3%BC%C3%9Fe");
  // An empty path gives the share URL with no trailing slash.
  EXPECT_EQ(SmbUrl({"PC01", "C$", ""}), "smb://PC01/C$");
}

TEST(SmbPathTest, ParentOfANameInTheShareRootIsTheRoot) {
  EXPECT_EQ(ParentOf({"PC01", "C$", R"(a\b\c)"}).path, R"(a\b)");
  // A name directly in the share root has an empty parent path, and the share is kept.
  EXPECT_EQ(ParentOf({"PC01", "C$", "a"}).path, "");
  EXPECT_EQ(ParentOf({"PC01", "C$", "a"}).share, "C$");
}

}  // namespace
}  // namespace lw::platform::smb
