/*
 * Loads clock-face skins. ScanSkins lists the .skn files of the skins folder, or of the program
 * folder when there is none. ReadSkinFile turns each file into a TSkin with five picture paths,
 * five colours and an anti-alias flag, and keeps the skin only when every part checks out.
 * LoadSkin then picks a skin by name, decodes its pictures through LoadPicture and copies its
 * colours into the TSkinInUse. JPEG pictures are decoded from memory with libjpeg, whose error
 * exit leaves by longjmp; BMP and ICO pictures go through QImageReader.
 */
#include "clock/face/u_skinctrl.h"

#include <jpeglib.h>

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <cctype>

#include "clock/face/u_resources.h"
#include "common/ini_file.h"
#include "common/log_sink.h"
#include "common/windows_path.h"

namespace kw {

namespace fs = std::filesystem;

namespace {

// Gives the value 0..15 of one hex digit in either letter case, and -1 for any other character;
// ParseSkinColor treats -1 as a bad colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A picture name of the skin file below the skin folder: the exact name, else one that
// differs only in letter case (skins made on Windows).
std::string PicturePath(const std::string& folder, const std::string& value) {
  // folder_ ends in "/" (see ScanSkins), so its last character is cut before the folder is passed
  // on.
  return FindIgnoringCase(folder.substr(0, folder.size() - 1), value);
}

}  // namespace

// The leading "$" is optional: "B4B4B4" becomes "$B4B4B4". Each pair of digits is read high digit
// first, so this gives Rgb(180, 180, 180). A non-hex digit clears *ok and yields 0.
TColor ParseSkinColor(std::string_view text, bool* ok) {
  if (ok) *ok = true;
  std::string s(text);
  if (s.empty() || s[0] != '$') s.insert(s.begin(), '$');
  if (s.size() != 7) return 0;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = HexDigit(s[static_cast<size_t>(i) + 1]);
    if (v[i] < 0) {
      if (ok) *ok = false;
      return 0;
    }
  }
  return Rgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

// The list is filled at construction, so it is ready as soon as the object exists.
TSkinCtrl::TSkinCtrl(std::string programFolder) : programFolder_(std::move(programFolder)) { ScanSkins(); }

// A skin is accepted only whole. INFO and IMAGE must have keys, all five pictures must be regular
// files and every colour must parse. The result is built in a local and moved out at the end, so
// on false the caller's skin is untouched.
bool ReadSkinFile(const std::string& path, const std::string& folder, TSkin& skin) {
  const IniFile ini(path);
  if (!ini.SectionHasKeys("INFO") || !ini.SectionHasKeys("IMAGE")) return false;
  static constexpr const char* kKeys[5] = {"bg0", "bg1", "bg2", "ana", "pnl"};
  TSkin s;
  for (int k = 0; k < 5; ++k) {
    // The skin is rejected at the first picture that is not a regular file.
    s.Images[static_cast<size_t>(k)] = PicturePath(folder, ini.ReadString("IMAGE", kKeys[k], ""));
    if (!IsFile(s.Images[static_cast<size_t>(k)])) return false;
  }
  s.Name = ini.ReadString("INFO", "name", "No Name");
  struct ColourKey {
    const char* key;
    const char* def;
    // A pointer to a TSkin member, so that one loop fills all five colour fields.
    TColor TSkin::*field;
  };
  static constexpr ColourKey kColours[5] = {{"analogshadow", "$B4B4B4", &TSkin::AnalogShadow},
                                            {"analogallow", "$282828", &TSkin::AnalogAllow},
                                            {"analoghighlight", "$505050", &TSkin::AnalogHighlight},
                                            {"analogampm", "$000000", &TSkin::AnalogAmPm},
                                            {"analogampmoutline", "$FFFFFF", &TSkin::AnalogAmPmOutline}};
  for (const ColourKey& c : kColours) {
    bool ok = true;
    // Each default parses, so only a colour written in the file can clear ok.
    s.*c.field = ParseSkinColor(ini.ReadString("COLOR", c.key, c.def), &ok);
    if (!ok) return false;
  }
  // Any non-zero value turns smoothing on, and a missing key counts as 1.
  s.AntiAlias = ini.ReadInteger("DRAW", "antialias", 1) != 0;
  skin = std::move(s);
  return true;
}

void TSkinCtrl::ScanSkins() {
  Items.clear();
  std::error_code ec;
  const std::string skins = programFolder_ + "/skins";
  // The trailing slash is relied on by PicturePath and by folder_ + name below.
  folder_ = (fs::exists(skins, ec) ? skins : programFolder_) + "/";
  std::vector<std::string> files;
  // Passing ec makes a missing or unreadable folder end the loop with no files, instead of
  // throwing.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The extension is compared without regard to case, so "Blue.SKN" counts. A name that is only
    // ".skn" is skipped.
    if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".skn") files.push_back(name);
  }
  // Sorting by file name gives Items a fixed order, so an index names the same skin from one scan
  // to the next while the files stay the same.
  std::sort(files.begin(), files.end());
  for (const std::string& name : files) {
    TSkin skin;
    // A file that fails ReadSkinFile is dropped without a message.
    if (ReadSkinFile(folder_ + name, folder_, skin)) Items.push_back(std::move(skin));
  }
}

std::string TSkinCtrl::SkinName(int32_t i) const { return Valid(i) ? Items[static_cast<size_t>(i)].Name : std::string(); }

// Searching from the end makes the later of two skins with the same name win.
int32_t TSkinCtrl::IndexOfName(std::string_view name) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Items[static_cast<size_t>(i)].Name == name) return i;
  return -1;
}

// ---- Pictures ----------------------------------------------------------------------------

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The JpegError that holds the manager as its first member is reached by this cast. The error text
// is formatted into it, and control jumps back to the setjmp in RunJpeg.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Everything that changes after setjmp lives here, outside the function's own frame.
struct JpegJob {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  QImage image;
  std::vector<uint8_t> row;
};

// Any libjpeg call below may longjmp into the setjmp branch, which frees the decompressor and
// returns false with the message already formatted.
bool RunJpeg(JpegJob& job, const unsigned char* data, unsigned long size) {
  job.cinfo.err = jpeg_std_error(&job.err.mgr);
  job.err.mgr.error_exit = JpegErrorExit;
  job.err.mgr.emit_message = JpegQuiet;
  if (setjmp(job.err.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  jpeg_create_decompress(&job.cinfo);
  jpeg_mem_src(&job.cinfo, data, size);
  jpeg_read_header(&job.cinfo, TRUE);
  job.cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job.cinfo);
  const JDIMENSION w = job.cinfo.output_width, h = job.cinfo.output_height;
  // Panel pictures are a few hundred pixels wide; refuse sizes that would take more than
  // 64 MB before reading a single row.
  if (w == 0 || h == 0 || w > 8192 || h > 8192 || static_cast<uint64_t>(w) * h > (16u << 20) ||
      job.cinfo.output_components != 3) {
    std::snprintf(job.err.message, sizeof job.err.message, "unsupported size %ux%u", w, h);
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  job.image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  job.row.resize(static_cast<size_t>(w) * 3);
  while (job.cinfo.output_scanline < h) {
    JSAMPROW rows[1] = {job.row.data()};
    const JDIMENSION y = job.cinfo.output_scanline;
    // Each call reads one line. y is taken before the call because the call advances
    // output_scanline.
    jpeg_read_scanlines(&job.cinfo, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(job.image.scanLine(static_cast<int>(y)));
    // Packs R, G and B into 0xFFRRGGBB, the layout Format_RGB32 stores.
    for (JDIMENSION x = 0; x < w; ++x)
      out[x] = 0xFF000000u | static_cast<uint32_t>(job.row[3 * x]) << 16 | static_cast<uint32_t>(job.row[3 * x + 1]) << 8 |
               job.row[3 * x + 2];
  }
  jpeg_finish_decompress(&job.cinfo);
  jpeg_destroy_decompress(&job.cinfo);
  return true;
}

}  // namespace

// An empty buffer is refused before libjpeg sees it. On failure, *error receives the message and a
// null QImage is returned.
QImage DecodeJpeg(std::string_view bytes, std::string* error) {
  if (bytes.empty()) {
    if (error) *error = "empty file";
    return {};
  }
  auto job = std::make_unique<JpegJob>();
  if (!RunJpeg(*job, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()))) {
    if (error) *error = job->err.message;
    return {};
  }
  return std::move(job->image);
}

// The decoder is chosen by the lower-cased extension, so ".JPG" is treated as JPEG. A null result
// with *error set means the picture could not be read.
QImage LoadPicture(const std::string& path, std::string* error) {
  const std::string ext = Lower(fs::path(path).extension().string());
  if (ext == ".jpg" || ext == ".jpeg") {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      if (error) *error = "cannot open the file";
      return {};
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeJpeg(bytes, error);
  }
  if (ext != ".bmp" && ext != ".ico") {
    if (error) *error = "unknown picture format " + ext;
    return {};
  }
  QImageReader reader(QString::fromStdString(path), ext == ".bmp" ? "bmp" : "ico");
  QImage image = reader.read();
  if (image.isNull() && error) *error = reader.errorString().toStdString();
  return image;
}

// When no scanned skin has this name, the first scanned skin is used.
void LoadSkin(const TSkinCtrl& skins, std::string_view name, TSkinInUse& skin, LogSink* log) {
  int32_t index = skins.IndexOfName(name);
  if (index < 0) index = 0;
  skin.Index = index;
  auto report = [&](const std::string& path, const std::string& why) {
    if (log) log->WriteLog(">Skin picture " + path + " cannot be read: " + why + "\r");
  };
  const std::string bitmaps[4] = {skins.Bg0Path(index), skins.Bg1Path(index), skins.Bg2Path(index),
                                  skins.AnaPath(index)};
  for (int k = 0; k < 4; ++k) {
    // A missing picture is skipped silently; only files that exist but fail to decode are logged.
    if (!IsFile(bitmaps[k])) continue;
    std::string why;
    const QImage image = LoadPicture(bitmaps[k], &why);
    if (image.isNull()) {
      report(bitmaps[k], why);
      continue;
    }
    (k < 3 ? skin.Backgrounds[static_cast<size_t>(k)] : skin.Analog).Assign(image);
  }
  // The mini background always comes from the built-in resource, not from the skin.
  skin.MiniBackground.Assign(ResourceBitmap("bMiniDigiBG"));
  const std::string panel = skins.PnlPath(index);
  if (IsFile(panel)) {
    std::string why;
    QImage image = LoadPicture(panel, &why);
    if (image.isNull())
      report(panel, why);
    else
      skin.Panel = std::move(image);
  }
  skin.AnalogShadow = skins.AnalogShadowColor(index);
  skin.AnalogAllow = skins.AnalogAllowColor(index);
  skin.AnalogHighlight = skins.AnalogHighlightColor(index);
  skin.AnalogAmPm = skins.AnalogAmPmColor(index);
  skin.AnalogAmPmOutline = skins.AnalogAmPmOutlineColor(index);
  skin.AntiAlias = skins.IsAntiAlias(index);
}

}  // namespace kw
