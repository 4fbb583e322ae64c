#pragma once
// Restores a .gz file or, with a key object, a .gze file: a gzip member
// whose deflate data are encrypted.
//
// A .gz file may hold several members one after the other (as cat or
// gzip -c >> make them); all are restored, each checked against its own
// CRC and size; zero bytes after the last member (padding) are allowed,
// anything else there is damage. A .gze file holds one member: its
// encrypted stream fills the file up to the trailer.
//
// A .gze file is decrypted, inflated and written in one pass, straight
// into the unnamed temporary destination: no decrypted byte goes anywhere
// else. The destination is committed only when the authentication code,
// the CRC and the size all match. Codes that tell the cases apart:
//   0x310B  wrong password (the verifier does not match) or no key object:
//           asking again may help
//   0x3109  damaged: authentication code, CRC or size mismatch, data after
//           the last member; the right password cannot help
//   0x3104  truncated file or broken deflate data
#include "restore/copy/CopyThread.h"

class TGUnZipThread : public TCopyThread {
public:
  TGUnZipThread(const std::string& ASourceName, const std::string& ADestName, TEncryption* AEncryption,
                uint32_t ABufSize = DefaultRestoreBufSize);
  ~TGUnZipThread() override;

protected:
  void Execute() override;

private:
  uint32_t Gunzip();
  uint32_t InflateMembers(int64_t USize, bool UsizeFromHeader);
  // Whether another member follows the current position: false at the end
  // or when only zero bytes are left; 0x109 for anything else there.
  uint32_t AnotherMember(bool& More);
  uint32_t DecryptAndInflate(int32_t EncMode, int64_t USize, bool UsizeFromHeader);
  uint32_t DecryptMember(int64_t USize, bool UsizeFromHeader);
  // Reads the 8-byte member trailer and compares it with the member's CRC
  // and its size (MemberSize bytes; USize too when it came from the
  // header): 0, 0x104 (missing) or 0x109.
  uint32_t CheckTrailer(int64_t MemberSize, int64_t USize, bool UsizeFromHeader);
};
