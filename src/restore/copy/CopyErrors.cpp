/*
 * Builds the user-facing text of a copy error code from its severity, message number and operation
 * fields, and the text of a system error code; message texts are translated through TrRestore.
 */
#include "restore/RestoreTranslate.h"
#include "restore/copy/CopyErrors.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/fs/WinError.h"

namespace {

// Index 0 has no text, 128 has its own text, and any other number past the table gives nullptr.
const char* MessageText(uint32_t No) {
  static const char* const Texts[] = {
      nullptr,
      N_("Could not create file"),
      N_("Could not open file"),
      N_("Could not close file"),
      N_("Could not read from file"),
      N_("Could not write to file"),
      N_("Attributes could not be set"),
      N_("Low disk space"),
      N_("Illegal file header"),
      N_("Corrupt file"),
      N_("Encryption failed"),
      N_("Decryption failed"),
      N_("Verification failed"),
      N_("Path too long"),
      N_("File not found"),
      N_("Timestamp could not be set"),
      N_("Error copying document summary"),
      N_("Timeout error on copying file"),
      N_("Undefined stream"),
      N_("Permissions could not be copied"),
      N_("File already exists"),
      N_("Size mismatch"),
      N_("Could not open destination file for verification"),
      N_("Could not create directory"),
      N_("Could not read from FTP"),
      N_("Could not write to FTP"),
      N_("Could not connect to FTP server"),
      N_("FTP connection was closed by server"),
      N_("Could not open FTP data connection"),
      N_("Timeout error on copying file via FTP"),
      N_("Different content"),
      N_("Error creating new zip segment"),
      N_("Illegal zip signature"),
      N_("Could not extract file"),
      N_("Unsupported file format"),
      N_("Could not rename temporary file"),
      N_("Error reading next zip segment"),
      N_("Error copying alternate data streams"),
      N_("Error deleting file"),
      N_("Destination is the file being read"),
  };
  if (No == 128) return N_("Terminated by user");
  if (No > 0 && No < sizeof(Texts) / sizeof(Texts[0])) return Texts[No];
  return nullptr;
}

const char* OperationText(uint32_t Op) {
  switch (Op) {
    case ceOpCopy: return N_("Copy");
    case ceOpGzip: return N_("gzip");
    case ceOpGunzip: return N_("gunzip");
    case ceOpZip: return N_("Zip");
    case ceOpEncrypt: return N_("Encrypt");
    case ceOpDecrypt: return N_("Decrypt");
    case ceOpUnzip: return N_("Unzip");
    default: return nullptr;
  }
}

}  // namespace

// Code 0x1213 gives "Warning - " plus message 19 plus " (-> Copy)": severity 0x200, number 0x13,
// operation 0x1000.
std::string CopyErrorMessage(uint32_t Code) {
  std::string s;
  const uint32_t no = Code & 0xFF;
  if (no == 0) {
    // The system's text for "no error" stands in for the prefix.
    s = WinErrorText(ERROR_SUCCESS);
  } else {
    switch (Code & 0xF00) {
      case ceSevError: s = TrRestore(N_("Error - ")); break;
      case ceSevWarning: s = TrRestore(N_("Warning - ")); break;
      case ceSevSecondFile: s = TrRestore(N_("Error(2) - ")); break;
      // Other severity values add no prefix.
      default: break;
    }
    if (const char* text = MessageText(no))
      s += TrRestore(text);
    else
      s += SafeFormat(TrRestore(N_("Unknown error code ($%.8x)")), {Code});
  }
  // The operation is added even when the number is 0.
  if (const char* op = OperationText(Code & 0xF000)) s += " (-> " + TrRestore(op) + ")";
  return s;
}

std::string SystemErrorText(uint32_t Code) {
  // A code with 0x0007 in the high half is unwrapped to its low 16 bits for the system text:
  // 0x00070005 looks up 5, while the hex suffix still shows the full code.
  const uint32_t sys = (Code & 0xFFFF0000u) == 0x00070000u ? (Code & 0xFFFFu) : Code;
  return SafeFormat(TrRestore(N_("System error: %s")),
                    {WinErrorText(static_cast<int>(sys)) + SafeFormat(" (0x%.8x)", {Code})});
}
