// The runner's definition commands, on the store's real files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

using DefinitionCommandsTest = RunCliTest;

// The files hold 200 characters of the Windows-1252 code page per name; a name they would store
// as something else is refused, so two names never become one.
TEST_F(DefinitionCommandsTest, ANameIsStoredAsTypedOrRefused) {
  const std::string longest(200, 'n');
  const struct {
    std::vector<std::string> args;
    std::string message;  // empty: accepted
  } cases[] = {
      {{"definitions", "add", "--name", "CJK 日本"},
       "--name \"CJK 日本\" cannot be stored as typed: the definition files hold only characters "
       "of the Windows-1252 code page, and it would read \"CJK ??\""},
      {{"definitions", "add", "--name", longest + "x"},
       "it has 201 characters and the field holds 200"},
      {{"definitions", "add", "--name", "Notes", "--description", "Ω"}, "--description \"Ω\""},
      {{"definitions", "add", "--kind", "filecopy", "--name", "F", "--source-file",
        "C:\\" + longest + ".lnk"},
       "--source-file"},
      {{"create", "--definition", "CJK ??", R"(CORP\XP01)"}, "unknown normal definition"},
      {{"definitions", "add", "--name", "Bad", "--link-name", "Tools\\LPT1"},
       "LinkName: \"LPT1\" is a device name Windows reserves"},
      {{"definitions", "add", "--name", "Bad", "--target", "C:notepad.exe"},
       "TargetFileName: \"C:notepad.exe\" is no path Windows accepts"},
      {{"definitions", "add", "--name", "Café €"}, ""},
      {{"definitions", "add", "--name", "Café €", "--target", "x.exe"}, ""},
      {{"definitions", "add", "--name", longest}, ""},
      {{"definitions", "add", "--name", longest, "--target", "y.exe"}, ""},
      {{"create", "--definition", "CJK 中文", R"(CORP\XP01)"}, "--definition \"CJK 中文\""},
      {{"definitions", "remove", "CJK 中文"}, "NAME \"CJK 中文\" cannot be stored as typed"},
  };
  for (const auto& c : cases) {
    const CliResult result = Cli(c.args);
    EXPECT_EQ(result.code, c.message.empty() ? 0 : 2) << c.args[3] << result.err;
    if (!c.message.empty()) {
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
  }
  // Each accepted name once, as typed; the second add of each updated it.
  EXPECT_EQ(Cli({"definitions", "list"}).out,
            "Café €\tnormal\trsfDeskTop\n" + longest + "\tnormal\trsfDeskTop\n");
  const CliResult updated =
      Cli({"--json", "definitions", "add", "--name", "Café €", "--target", "z.exe"});
  EXPECT_EQ(nlohmann::json::parse(updated.out)["name"], "Café €");
  EXPECT_EQ(nlohmann::json::parse(updated.out)["result"], "updated");
}

TEST_F(DefinitionCommandsTest, LocationAndWindowStateTakeAnyCaseAndStoreTheEditorsSpelling) {
  ASSERT_EQ(Cli({"definitions", "add", "--name", "N", "--location", "RSFCOMMONDESKTOPDIRECTORY",
                 "--show", "mAxImIzEd"})
                .code,
            0);
  const nlohmann::json list = nlohmann::json::parse(Cli({"--json", "definitions", "list"}).out);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["ShellSpecialFolder"], "rsfCommonDesktopDirectory");
  EXPECT_EQ(list[0]["ShowCmd"], "Maximized");  // the one spelling the link writer reads
}

}  // namespace
}  // namespace lw::app::cli::test
