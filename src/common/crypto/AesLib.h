#pragma once
// Password-based AES stream cipher of zip archives ("AE" scheme): PBKDF2
// key derivation with a random salt, a 2-byte password verification value,
// AES in little-endian counter mode and a 10-byte HMAC-SHA1 code.
//
// Stream layout: salt (8/12/16 bytes) | verifier (2) | ciphertext (n) | MAC (10).
// The stream holds neither its mode nor its length; the reader must know both.
#include "common/crypto/FCryptContext.h"
#include "common/fs/FileProgress.h"
#include "common/crypto/HmacSha1.h"
#include "common/fs/Stream.h"
#include "common/fs/SyncEvent.h"

#include <cstdint>
#include <memory>
#include <string>

// orDamaged: the password was verified but the data or their authentication
// code fail: the file is damaged, a new password cannot help.
enum TOpResult { orOk = 0, orError = 1, orUserBreak = 2, orDamaged = 3 };

constexpr size_t MAX_PASSWORD_LENGTH = 128;

// 0 for an empty password, 1 for 1-15 bytes, 3 from 16 bytes on.
int DefaultKeyMode(const std::string& Password);

class TCrypt {
public:
  // Keeps the first 128 bytes of Password; AMode as for SetKeyMode.
  TCrypt(const std::string& Password, int AMode, uint32_t ABufSize);
  virtual ~TCrypt();
  TCrypt(const TCrypt&) = delete;
  TCrypt& operator=(const TCrypt&) = delete;

  int KeyMode() const { return FMode; }
  // The password (its first 128 bytes), for the older zip encryption that
  // is keyed by the password itself.
  const std::string& Password() const { return FPwd; }
  // 1-3 select the mode; anything else picks it from the password length:
  // below 32 bytes 1, below 48 bytes 2, otherwise 3.
  void SetKeyMode(int Value);
  int GetHeaderSize() const { return static_cast<int>(SaltLength(FMode) + PWD_VERIFIER_SIZE); }
  int GetTrailerSize() const { return static_cast<int>(MAC_TRAILER_SIZE); }

  // Pause gate: while attached and not signalled, the stream loops wait
  // before each block.
  TManualResetEvent* Event() const { return FEvent; }
  void SetEvent(TManualResetEvent* AEvent) { FEvent = AEvent; }

protected:
  // Derives the keys for the current mode from the salt; returns the verifier.
  void StartStream(const uint8_t* Salt, uint8_t Verifier[PWD_VERIFIER_SIZE]);
  void WaitForEvent() const;

  int FMode = 1;
  TFCryptContext FCryptCtx;
  std::string FPwd;
  THmacSha1Key FPwdKey;  // HMAC pad states of the password, made once
  uint32_t CBufSize;
  std::unique_ptr<uint8_t[]> CBuffer;
  TManualResetEvent* FEvent = nullptr;
};

class TEncryption : public TCrypt {
public:
  TEncryption(const std::string& Password, int AMode, uint32_t ABufSize);

  const TFileProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TFileProgressEvent AOnProgress) { FOnProgress = std::move(AOnProgress); }

  // Writing side. Stream failures give false.
  bool WriteHeader(TStream& sDest);
  void EncryptBlock(void* Buffer, size_t BLen);
  bool WriteTrailer(TStream& sDest);
  TOpResult EncryptStreamEx(TStream& sSource, TStream& sDest, bool SpeedLimit,
                            const TStatusEvent& CancelEncryption = nullptr);
  bool EncryptStream(TStream& sSource, TStream& sDest, bool SpeedLimit);

  // Reading side. ReadHeader is false for a wrong password (or damaged data,
  // or the wrong mode) and never reads past the verifier.
  bool ReadHeader(TStream& sSource);
  void DecryptBlock(void* Buffer, size_t BLen);
  bool ReadTrailer(TStream& sSource);
  // SLength: the whole stream, first salt byte to the end of the MAC. Without
  // sDest the stream is only verified. On orError after data were written
  // the caller must discard them.
  TOpResult DecryptStreamEx(TStream& sSource, TStream* sDest, int64_t SLength, bool SpeedLimit,
                            const TStatusEvent& CancelDecryption = nullptr);
  bool DecryptStream(TStream& sSource, TStream* sDest, int64_t SLength, bool SpeedLimit);

protected:
  // Salt source; tests replace it to get reproducible streams.
  virtual void RandomBytes(uint8_t* Buffer, size_t Len);

private:
  void Progress(TFileAction Action, int64_t Count, bool SpeedLimit) const;
  TFileProgressEvent FOnProgress;
};
