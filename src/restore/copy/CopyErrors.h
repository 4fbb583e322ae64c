#pragma once
// Error codes of the copy workers: message number in the low byte, severity
// in bits 8-11, operation in bits 12-15. A worker returns severity + number
// from its steps and adds its operation flag when it ends.
#include <cstdint>
#include <string>

// Severities.
inline constexpr uint32_t ceSevError = 0x100;
inline constexpr uint32_t ceSevWarning = 0x200;
inline constexpr uint32_t ceSevSecondFile = 0x300;

// Operation flags.
inline constexpr uint32_t ceOpCopy = 0x1000;
inline constexpr uint32_t ceOpGzip = 0x2000;
inline constexpr uint32_t ceOpGunzip = 0x3000;
inline constexpr uint32_t ceOpZip = 0x4000;
inline constexpr uint32_t ceOpEncrypt = 0x5000;
inline constexpr uint32_t ceOpDecrypt = 0x6000;
inline constexpr uint32_t ceOpUnzip = 0x7000;

// Message numbers (the low byte): the entries of the message table.
enum : uint32_t {
  ceMsgCreate = 1, ceMsgOpen = 2, ceMsgRead = 4, ceMsgWrite = 5, ceMsgAttributes = 6, ceMsgDiskSpace = 7,
  ceMsgIllegalHeader = 8, ceMsgCorrupt = 9, ceMsgDecrypt = 11, ceMsgVerify = 12, ceMsgNotFound = 14,
  ceMsgTimestamp = 15, ceMsgNoStream = 18, ceMsgExists = 20, ceMsgSize = 21, ceMsgCreateDir = 23,
  ceMsgContent = 30, ceMsgSignature = 32, ceMsgExtract = 33, ceMsgFormat = 34, ceMsgSegment = 36,
  ceMsgDestIsSource = 39, ceMsgUserBreak = 128
};

// Codes the restore workers produce (before the operation flag).
inline constexpr uint32_t ceHeaderUnreadable = 4;   // from the header readers
inline constexpr uint32_t ceIllegalHeader = 8;      // from the header readers
inline constexpr uint32_t ceCreateFile = 0x101;
inline constexpr uint32_t ceOpenFile = 0x102;
inline constexpr uint32_t ceReadFile = 0x104;
inline constexpr uint32_t ceWriteFile = 0x105;
inline constexpr uint32_t ceSetAttributes = 0x106;
inline constexpr uint32_t ceLowDiskSpace = 0x107;
inline constexpr uint32_t ceCorruptFile = 0x109;
inline constexpr uint32_t ceDecryption = 0x10B;
inline constexpr uint32_t ceFileNotFound = 0x10E;
inline constexpr uint32_t ceRenameTemp = 0x123;
inline constexpr uint32_t ceFileExists = ceSevError | ceMsgExists;
inline constexpr uint32_t ceCreateDir = ceSevError | ceMsgCreateDir;
inline constexpr uint32_t ceExtract = ceSevError | ceMsgExtract;
inline constexpr uint32_t ceUserBreak = 0x80;
inline constexpr uint32_t ceWarnAttributes = 0x206;
inline constexpr uint32_t ceWarnTimestamp = 0x20F;
inline constexpr uint32_t ceWarnDocSummary = 0x210;
inline constexpr uint32_t ceWarnPermissions = 0x213;
inline constexpr uint32_t ceWarnAltStreams = 0x225;

// Text of a copy error code: severity prefix, message, " (-> operation)".
std::string CopyErrorMessage(uint32_t Code);

// "System error: <system text> (0x<code>)" for a Windows error code, also
// one stored with the Win32 facility (0x0007xxxx).
std::string SystemErrorText(uint32_t Code);
