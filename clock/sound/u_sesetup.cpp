/*
 * Moves the sound settings between the settings record and the sound dialog, and judges how the
 * dialog's file fields and controls look. It also reads and writes the custom sound file: a header
 * line, then one file name per event 0..14 in kUserSoundFields order. WriteCustomSoundFile
 * produces that layout, and ReadCustomSoundFile accepts a file only when it has exactly that many
 * lines.
 */
#include "clock/sound/u_sesetup.h"

#include <filesystem>
#include <system_error>

#include "common/cp932.h"
#include "common/file_io.h"
#include "common/windows_path.h"

namespace kw {

const char* const kCustomSoundHeader = "#KW03UserCustomSESetting#このファイルは編集しないで下さい!!";
const char* const kCustomSoundDamaged =
    "設定ファイルを開けませんでした。\r\nデータが破損しているか、別なバージョンのKronwel用データです。";

namespace {
// The header line plus one line per user file, which makes 16 lines.
constexpr size_t kCustomSoundLines = 1 + kUserSoundCount;
}

SoundSettings SoundSettingsOf(const TAppInfos& infos) {
  SoundSettings s;
  s.SEffect = infos.SEffect;
  s.SENumber = infos.SENumber;
  // Index i of files is event i, through the same member-pointer table that ApplySoundSettings
  // writes back with.
  for (int32_t i = 0; i < kUserSoundCount; ++i) s.files[i] = infos.*kUserSoundFields[i];
  return s;
}

void ApplySoundSettings(const SoundSettings& settings, TAppInfos& infos) {
  infos.SEffect = settings.SEffect;
  infos.SENumber = settings.SENumber;
  for (int32_t i = 0; i < kUserSoundCount; ++i) infos.*kUserSoundFields[i] = settings.files[i];
}

SoundFieldColour FieldColour(const std::string& text) {
  if (text.empty()) return SoundFieldColour::Empty;
  std::error_code ec;
  // The error_code overload does not throw, so a path that cannot be checked counts as Missing.
  return std::filesystem::is_regular_file(text, ec) ? SoundFieldColour::Found : SoundFieldColour::Missing;
}

SESetupEnabling SESetupEnablingFor(bool masterSwitch, int setCount) {
  // The first member needs the switch on and at least one set; the second follows the switch
  // alone.
  return {masterSwitch && setCount > 0, masterSwitch};
}

std::string BrowseStartFolder(const std::string& fieldText, const std::string& programFolder) {
  if (fieldText.empty()) return programFolder;
  // A relative name (a shipped sound, one from Windows) lies below the program's folder.
  const std::string path = ResolveInProgramFolder(programFolder, fieldText);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return programFolder;
  // The folder part of the resolved path, so "/a.wav" gives "/"; a path without any slash falls
  // back to the program's folder.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int32_t ValidSoundSet(int32_t seNumber, int setCount) {
  // A number out of range falls back to set 0: seNumber 3 with three sets does, and so does any
  // number when there are no sets.
  return seNumber >= 0 && seNumber < setCount ? seNumber : 0;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CRLF, a lone CR and a lone LF each end one line. A final line break adds no empty line,
    // while empty lines in between are kept, so "a\r\n\nb\n" gives "a", "", "b".
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

CustomSoundRead ReadCustomSoundFile(const std::string& path, UserSoundFiles& files) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return CustomSoundRead::Unreadable;
  const std::vector<std::string> lines = SplitTextLines(DecodeTextFile(bytes));
  if (lines.size() != kCustomSoundLines) return CustomSoundRead::WrongLineCount;
  for (size_t i = 0; i < files.size(); ++i) files[i] = lines[i + 1];
  return CustomSoundRead::Ok;
}

bool WriteCustomSoundFile(const std::string& path, const UserSoundFiles& files) {
  std::string text = std::string(kCustomSoundHeader) + "\r\n";
  for (const std::string& f : files) text.append(f).append("\r\n");
  std::string bytes;
  // A Linux file name may hold characters that CP932 has not, or that it holds only as their
  // Windows look-alikes (U+2016 becomes U+2225): such names are kept as they are, in UTF-8.
  if (!Utf8ToCp932(text, bytes) || Cp932ToUtf8(bytes) != text) bytes = "\xEF\xBB\xBF" + text;
  return WriteFileAtomically(path, bytes, 0644);
}

}  // namespace kw
