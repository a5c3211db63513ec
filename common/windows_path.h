// File names written on Windows, found on Linux: "\" separates folders, and letter case does
// not matter there while it does here.
#pragma once

#include <string>

namespace kw {

// The path below folder that the relative name means: the exact name when it exists, else
// the entries whose names match each part of it without regard to ASCII letter case. A name
// that matches nothing comes back as folder + "/" + name with "/" separators.
std::string FindIgnoringCase(const std::string& folder, std::string relative);

// A file name as a user or a file from Windows gives it: an absolute path stays as it is, a
// relative one is found below the program's folder (FindIgnoringCase), never below the
// working directory. Empty stays empty.
std::string ResolveInProgramFolder(const std::string& programFolder, const std::string& name);

}  // namespace kw
