#pragma once
// Whether an existing destination may be replaced by a backed-up file.
#include "restore/RestoreOptions.h"

#include <cstdint>
#include <string>

struct TOverwriteRule {
  TOverwriteMode Mode = omNever;
  int32_t DeltaTime = DefaultDeltaTime;  // "Only older" tolerance in seconds
  bool DstIgnore = false;                // one hour apart counts as the same version
  bool ReadProtected = true;             // a read-only destination may go (its bit is cleared); off: it stays

  static TOverwriteRule FromOptions(const TRestoreOptions& o) {
    return {o.Overwrite, o.DeltaTime, o.DstIgnore, o.ReadProtected};
  }
};

// The "Only older" comparison of a source time with the destination's time
// (both Unix seconds, UTC): the difference, as a signed 32-bit value
// (saturated, never wrapped), must exceed deltaTime, and with dstIgnore its
// distance from 3600 must too.
bool SourceIsNewer(int64_t sourceTime, int64_t destTime, int32_t deltaTime, bool dstIgnore);

// The decision for destination path dest (links followed) and the source's
// time in Unix seconds (UTC). "Always": yes; "Never": only when dest does
// not exist; "Only older": when dest does not exist or SourceIsNewer with
// dest's last-write time. A read-only destination stays unless
// rule.ReadProtected is set; then, when allowed, it loses its read-only bit.
bool MayOverwrite(const std::string& dest, int64_t sourceTime, const TOverwriteRule& rule);
