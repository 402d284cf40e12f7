#pragma once

#include <string>
#include <string_view>

// What no Windows machine can hold, refused when a definition is stored rather than found out on
// every machine of a run. The editors and the runner's "definitions add" both ask these.
namespace lw::definitions {

/// Why `name` cannot be a file or folder name on Windows, or "": it holds one of < > : " / \ | ?
/// * or a control character, is a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
/// with or without an extension), or ends in a dot or a space. "" is no name at all.
std::string FileNameProblem(std::string_view name);

/// Why `linkName` cannot name a link in the location folder, or "". A backslash separates
/// subfolders of the location ("Tools\Notepad"); each part must be a file name Windows accepts.
std::string LinkNameProblem(std::string_view linkName);

/// Why `target` is no path form Windows accepts for a link's target, or "": a drive path
/// ("C:\..."), a UNC path ("\\server\share\..."), a path starting with an environment variable
/// ("%windir%\notepad.exe"), or a name without a drive ("notepad.exe", found by the shell). A
/// drive without its backslash ("C:notepad.exe"), a colon elsewhere, < > " | ? * and control
/// characters are refused. An empty target is not judged here.
std::string TargetPathProblem(std::string_view target);

}  // namespace lw::definitions
