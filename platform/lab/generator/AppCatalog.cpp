/*
 * Holds a fixed table of applications that generated machines may have installed. Each entry has
 * its uninstall key, display fields, install folder, executable, the range of Windows versions it
 * fits and whether it is a 64-bit build. AppCatalog builds the table once and returns a reference
 * to it. AppsFor walks the table in order and returns pointers to the entries whose version range
 * contains the requested Windows version. The entries are string views over literals held in a
 * function-local static, so those pointers stay valid until the program exits.
 */
#include "platform/lab/generator/AppCatalog.h"

namespace lw::labgen {

const std::vector<App>& AppCatalog() {
  // The static is built on the first call, only once even when several threads call at the same
  // time, and lives until program exit. Entries keep their listed order, and AppsFor returns them
  // in that order.
  static const std::vector<App> kApps = {
      {"reader", "{AC76BA86-7AD7-1033-7B44-A70900000002}", "Adobe Reader 7.0.9", "7.0.9",
       "Adobe Systems Incorporated", "Adobe\\Acrobat 7.0\\Reader", "AcroRd32.exe", "4.0", "5.2",
       false},
      {"reader", "{AC76BA86-7AD7-1033-7B44-A94000000001}", "Adobe Reader 9.4.0", "9.4.0",
       "Adobe Systems Incorporated", "Adobe\\Reader 9.0\\Reader", "AcroRd32.exe", "5.0", "6.1",
       false},
      {"reader", "{AC76BA86-7AD7-1033-7B44-AC0F074E4100}", "Adobe Acrobat Reader DC",
       "15.023.20070", "Adobe Systems Incorporated", "Adobe\\Acrobat Reader DC\\Reader",
       "AcroRd32.exe", "6.1", "6.3", false},
      {"office", "{00000409-78E1-11D2-B60F-006097C998E7}", "Microsoft Office 2000 Premium",
       "9.00.2720", "Microsoft Corporation", "Microsoft Office\\Office", "WINWORD.EXE", "4.0",
       "5.1", false},
      {"office", "{90110409-6000-11D3-8CFE-0150048383C9}",
       "Microsoft Office Professional Edition 2003", "11.0.8173.0", "Microsoft Corporation",
       "Microsoft Office\\OFFICE11", "WINWORD.EXE", "5.0", "6.0", false},
      {"office", "{90120000-0011-0000-0000-0000000FF1CE}",
       "Microsoft Office Professional Plus 2007", "12.0.6612.1000", "Microsoft Corporation",
       "Microsoft Office\\Office12", "WINWORD.EXE", "5.1", "6.1", false},
      {"office", "{90140000-0011-0000-0000-0000000FF1CE}",
       "Microsoft Office Professional Plus 2010", "14.0.7015.1000", "Microsoft Corporation",
       "Microsoft Office\\Office14", "WINWORD.EXE", "5.1", "6.3", false},
      {"office", "{90160000-0011-0000-1000-0000000FF1CE}",
       "Microsoft Office Professional Plus 2016", "16.0.4266.1001", "Microsoft Corporation",
       "Microsoft Office\\Office16", "WINWORD.EXE", "6.1", "6.3", true},
      {"firefox", "Mozilla Firefox (3.6.13)", "Mozilla Firefox (3.6.13)", "3.6.13 (en-US)",
       "Mozilla", "Mozilla Firefox", "firefox.exe", "5.0", "6.1", false},
      {"firefox", "Mozilla Firefox 115.6.0 ESR (x64 en-US)", "Mozilla Firefox ESR (x64 en-US)",
       "115.6.0", "Mozilla", "Mozilla Firefox", "firefox.exe", "6.1", "6.3", true},
      {"7zip", "{23170F69-40C1-2701-0465-000001000000}", "7-Zip 4.65", "4.65.00.0", "Igor Pavlov",
       "7-Zip", "7zFM.exe", "4.0", "5.2", false},
      {"7zip", "{23170F69-40C1-2701-0920-000001000000}", "7-Zip 9.20", "9.20.00.0", "Igor Pavlov",
       "7-Zip", "7zFM.exe", "5.0", "6.3", false},
      {"java", "{26A24AE4-039D-4CA4-87B4-2F83216022FF}", "Java(TM) 6 Update 22", "6.0.220",
       "Sun Microsystems, Inc.", "Java\\jre6\\bin", "javaw.exe", "5.0", "6.1", false},
      {"java", "{26A24AE4-039D-4CA4-87B4-2F32180391F0}", "Java 8 Update 391", "8.0.3910.13",
       "Oracle Corporation", "Java\\jre-1.8\\bin", "javaw.exe", "6.0", "6.3", false},
      {"winzip", "WinZip", "WinZip 8.1", "8.1", "WinZip Computing, Inc.", "WinZip", "WINZIP32.EXE",
       "4.0", "5.1", false},
      {"vlc", "VLC media player", "VLC media player", "2.2.8", "VideoLAN", "VideoLAN\\VLC",
       "vlc.exe", "5.1", "6.3", false},
      {"notepad++", "Notepad++", "Notepad++ (32-bit x86)", "7.9.5", "Notepad++ Team", "Notepad++",
       "notepad++.exe", "5.1", "6.3", false},
      {"java", "{3248F0A8-6813-11D6-A77B-00B0D0160000}", "Java 2 Runtime Environment, SE v1.4.2_19",
       "1.4.2_19", "Sun Microsystems, Inc.", "Java\\j2re1.4.2_19\\bin", "javaw.exe", "4.0", "5.1",
       false},
  };
  // Every call returns a reference to the same vector; callers get no copy and must not expect a
  // fresh table per call.
  return kApps;
}

// Both bounds are inclusive, and several entries of one line can match. For "5.1" the first two
// "reader" entries ("4.0"–"5.2" and "5.0"–"6.1") are both returned. For "4.0" exactly the five
// entries whose minVersion is "4.0" qualify. A version below every minVersion, such as "3.5",
// gives an empty vector.
std::vector<const App*> AppsFor(std::string_view version) {
  std::vector<const App*> apps;
  for (const App& app : AppCatalog()) {
    // "major.minor" with one digit each compares correctly as text.
    if (app.minVersion <= version && version <= app.maxVersion) apps.push_back(&app);
  }
  // The result holds the addresses of catalog entries in catalog order, not copies.
  return apps;
}

}  // namespace lw::labgen
