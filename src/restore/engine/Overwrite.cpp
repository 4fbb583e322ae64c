#include "restore/engine/Overwrite.h"

#include "common/fs/FileUtils.h"

#include <cstdlib>
#include <limits>

bool SourceIsNewer(int64_t sourceTime, int64_t destTime, int32_t deltaTime, bool dstIgnore) {
  // A wrapped difference would turn a destination from a far future (or a
  // far past) into the opposite; saturating keeps the order right.
  int64_t diff = sourceTime - destTime;
  if (diff > std::numeric_limits<int32_t>::max()) diff = std::numeric_limits<int32_t>::max();
  if (diff < std::numeric_limits<int32_t>::min()) diff = std::numeric_limits<int32_t>::min();
  if (diff <= deltaTime) return false;
  if (dstIgnore && std::llabs(diff - 3600) <= deltaTime) return false;
  return true;
}

bool MayOverwrite(const std::string& dest, int64_t sourceTime, const TOverwriteRule& rule) {
  const int attr = FileGetAttr(dest, true);
  const bool exists = attr != -1;
  // Without "Overwrite write-protected files" a read-only file stays.
  if (exists && !rule.ReadProtected && (attr & faReadOnly)) return false;
  bool allowed = false;
  switch (rule.Mode) {
    case omAlways:
      allowed = true;
      break;
    case omNever:
      allowed = !exists;
      break;
    case omOnlyOlder:
      allowed = !exists ||
                SourceIsNewer(sourceTime, FileTimeToUnixTime(GetFileLastWriteTime(dest)), rule.DeltaTime,
                              rule.DstIgnore);
      break;
  }
  if (allowed && rule.ReadProtected && exists && (attr & faReadOnly))
    // A link at dest is replaced itself: what it points to is never changed.
    ModifyFileAttributes(dest, faReadOnly, true, false);
  return allowed;
}
