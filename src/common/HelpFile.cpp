#include "common/HelpFile.h"

#include "common/InstallFolders.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"

#include <filesystem>

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string FolderOf(const std::string& path) {
  const size_t p = path.rfind('/');
  // The trailing '/' is kept: FolderOf("a/b.html") is "a/", ready to be joined to a page name.
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string FileUrl(const std::string& path, const std::string& anchor) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    // Every other byte, including each UTF-8 byte of a non-ASCII name, becomes %XX; a space
    // becomes %20.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  if (!anchor.empty()) url += "#" + anchor;
  return url;
}

// The contents page's name in the current language, relative to HelpFolder.
std::string TranslatedHelpFile() { return TrUnits("help/ave-help.html"); }

// The first data folder that holds help pages; ProgramDir when none does.
std::string HelpFolder() {
  const std::string translated = TranslatedHelpFile();
  for (const std::string& folder : DataFolders("arcavo/"))
    if (IsFile(folder + translated) || IsFile(folder + DefaultHelpFile)) return folder;
  return ProgramDir;
}

}  // namespace

std::string HelpFilePath() {
  const std::string folder = HelpFolder();
  const std::string translated = folder + TranslatedHelpFile();
  return IsFile(translated) ? translated : folder + DefaultHelpFile;
}

std::string HelpTopicUrl(const std::string& Topic) {
  const std::string contents = HelpFilePath();
  if (Topic.empty()) return IsFile(contents) ? FileUrl(contents, {}) : std::string();
  const size_t hash = Topic.find('#');
  const std::string page = Topic.substr(0, hash);
  const std::string anchor = hash == std::string::npos ? std::string() : Topic.substr(hash + 1);
  // A page containing '/' is refused, so "../x.html" or "sub/x.html" gives an empty URL.
  if (page.empty() || page.find('/') != std::string::npos) return {};
  // HelpFolder() + DefaultHelpFile gives the default page's folder even when the contents page is
  // a translated one in a subfolder.
  for (const std::string& folder : {FolderOf(contents), FolderOf(HelpFolder() + DefaultHelpFile)})
    if (IsFile(folder + page)) return FileUrl(folder + page, anchor);
  return {};
}

std::string HelpNotAvailableText() { return TrUnits("Help is not available on this system!"); }
