// Feeds arbitrary text to the mimeapps.list editor: adding makes our entry
// the first default of each type and is idempotent, removing takes it out
// again, and a text that never named it comes back unchanged.
#include "platform/MimeAppsList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
const std::vector<std::string> Types = {"application/gzip", "application/x-arcavo-gze"};
constexpr const char* Ours = "arcavo-avrestore.desktop";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string added = AddDefaultApplication(text, Types, Ours);
  for (const std::string& type : Types) {
    const std::vector<std::string> ids = DefaultApplications(added, type);
    Check(!ids.empty() && ids.front() == Ours);
  }
  Check(AddDefaultApplication(added, Types, Ours) == added);
  const std::string removed = RemoveDefaultApplication(added, Types, Ours);
  for (const std::string& type : Types) {
    const std::vector<std::string> ids = DefaultApplications(removed, type);
    Check(std::find(ids.begin(), ids.end(), Ours) == ids.end());
  }
  if (text.find(Ours) == std::string::npos) Check(RemoveDefaultApplication(text, Types, Ours) == text);
  return 0;
}
