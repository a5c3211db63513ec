/*
 * Finds Windows-style relative file names below a folder on a case-sensitive file system. The name
 * is first tried exactly as given. Otherwise it is walked one part at a time, taking for each part
 * the exact entry or the first entry whose name differs only in ASCII letter case.
 */
#include "common/windows_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kw {

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only A to Z are folded, so other letters must match exactly.
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The entry of folder named part, the exact name first; empty when none matches.
std::string FindEntry(const std::string& folder, const std::string& part) {
  std::error_code ec;
  // The exact name is tried first, so when both "Skin" and "skin" exist, the asked-for one wins
  // over the directory's order.
  if (fs::exists(fs::path(folder) / part, ec)) return part;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameIgnoringCase(name, part)) return name;
  }
  return {};
}

}  // namespace

std::string FindIgnoringCase(const std::string& folder, std::string relative) {
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::string asGiven = folder + "/" + relative;
  std::error_code ec;
  if (fs::exists(asGiven, ec)) return asGiven;
  std::string path = folder;
  size_t start = 0;
  // Using <= lets the last part, which has no "/" after it, be read; for "a/b" start runs 0, 2,
  // then 4, which ends the loop.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    // Empty parts (from "//" or a trailing "/") and "." are skipped. ".." is kept as it is.
    if (part.empty() || part == ".") continue;
    const std::string found = part == ".." ? part : FindEntry(path, part);
    // A part with no match gives up on the whole walk and returns the name as given, so the caller
    // can report that path.
    if (found.empty()) return asGiven;
    path += "/" + found;
  }
  return path;
}

std::string ResolveInProgramFolder(const std::string& programFolder, const std::string& name) {
  // An empty name or one starting with "/" is returned untouched.
  if (name.empty() || name.front() == '/') return name;
  return FindIgnoringCase(programFolder, name);
}

}  // namespace kw
