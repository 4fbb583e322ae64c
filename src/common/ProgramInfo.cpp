// The text of the tools' information box.
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/base/Translate.h"
#include "common/VersionInfo.h"

namespace {

constexpr const char* MakerName = "Arcavo Software";
constexpr const char* MakerAddress = "https://www.arcavo.example";

// The first count dot-separated components of a version.
std::string VersionComponents(const std::string& version, int count) {
  size_t end = 0;
  for (int i = 0; i < count; ++i) {
    end = version.find('.', end);
    if (end == std::string::npos) return version;
    if (i + 1 < count) ++end;
  }
  return version.substr(0, end);
}

}  // namespace

std::string ProgramInfoText(const std::string& MainExe, const std::string& ProgramDate, int Parts) {
  // Without an internal name from the version note, the executable's name is shown.
  const std::string name = ProgramVersionInfo.InternalName.empty() ? ProgramName : ProgramVersionInfo.InternalName;
  // VersionText(99) keeps every component of the program's version.
  std::string text = name + BitnessSuffix() + " (" + VersionText(99) + ") - " + ProgramDate + "\n" +
                     "Copyright \u00a9 " + CopyrightYears + MakerName + "\n" + MakerAddress;
  TFileVersionInfo main;
  // The package lines appear only when MainExe is given and its version note can be read.
  if (!MainExe.empty() && GetFileVersion(MainExe, main)) {
    text += "\n" + TrUnits("Part of program package:") + "\n" + main.InternalName + BitnessSuffix();
    if (Parts > 0) text += " (" + TrUnits("Version") + " " + VersionComponents(main.Version, Parts) + ")";
  }
  return text;
}
