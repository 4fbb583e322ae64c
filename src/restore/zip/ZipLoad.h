#pragma once
// Loading zip archives into the transfer list of the zip page: one archive
// for a whole backup, or one or more archives in every directory of a
// backup tree ("per directory"), where the newest version of each file is
// checked.
#include "restore/zip/AvFileList.h"
#include "restore/RestoreOptions.h"
#include "restore/RestoreQuery.h"
#include "restore/ScanCallbacks.h"
#include "common/crypto/SecretBytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Asks for a password (archives with encrypted names, a wrong password).
using TZipPasswordQuery = std::function<TPasswordAnswer(const TPasswordRequest&)>;

struct TZipLoadSettings {
  // Archive name, or a pattern ("/backup/*.zip") whose first match is the
  // archive (single) or the archive in the root folder (per directory).
  std::string Archive;
  bool PerDirectory = false;
  int64_t BufferSize = DefaultZipBufferSize;
};

enum TZipLoadStatus {
  zlLoaded,     // the list holds what was found
  zlNoArchive,  // nothing matches: Message is the error to show
  zlRefused,    // the password question was not answered with OK: nothing to show
  zlStopped,    // stopped through the callbacks: Message is the error to show
};

struct TZipLoadResult {
  TZipLoadStatus Status = zlLoaded;
  std::string Message;
  // Archives left out because they could not be read: path + ": " + reason.
  std::vector<std::string> Errors;
  int Files = 0;    // file entries listed
  int KeyMode = 0;  // key mode of encrypted names; 0 without
};

// Clears Password and List, then fills List with the layout of the zip page
// (root, archive, directory and file entries; see TFileTransferList). The
// password typed for encrypted names stays in Password for the restore.
// Directory names compare as the file system does: exactly.
TZipLoadResult LoadZipArchives(const TZipLoadSettings& Settings, TSecretBytes& Password,
                               const TZipPasswordQuery& AskPassword, const TScanCallbacks& Callbacks,
                               TFileTransferList& List);

// In every directory run of the list, checks only the newest entry of each
// file name (the first one among equal times) and unchecks the others.
void SelectNewestVersions(TFileTransferList& List);

// Whether the archive's names are encrypted; KeyMode gets their key mode.
bool ZipHasEncryptedNames(const std::string& ZipName, int& KeyMode);

// The tree shows counts (and allows checking inner nodes) only below this
// many directory entries.
inline constexpr int ZipMaxCountedDirectories = 5000;
bool ZipShowCounts(const TFileTransferList& List);
