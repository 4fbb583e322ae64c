#pragma once
// The password of one restore run and the key object made from it. The
// password is asked once and then serves every further encrypted file; it
// is forgotten when a decryption fails (so the same file asks again) and
// when the run ends. Password and key bytes are wiped when released.
#include "common/crypto/AesLib.h"
#include "common/crypto/SecretBytes.h"
#include "restore/RestoreQuery.h"
#include "restore/copy/CopyErrors.h"

#include <cstdint>
#include <memory>
#include <string>

enum TKeyResult {
  krKey,     // use Key()
  krNoKey,   // OK with an empty password: restore without a key object
  krCancel,  // the file is not restored; the mode decides what else ends
  krSkip,    // the file is not restored, not counted, not reported
};

// Whether a worker or extraction result means "decryption failed".
inline bool IsDecryptionFailure(uint32_t code) { return (code & 0xFF) == ceMsgDecrypt; }

class TPasswordLoop {
public:
  explicit TPasswordLoop(TRestoreQuery& query) : FQuery(query) {}

  // The key for fileName: the known password's key object without a
  // question, otherwise the question (with Skip when allowSkip; the
  // re-prompt text after a failure). viewText selects the "To view" text.
  TKeyResult Obtain(const std::string& fileName, bool allowSkip, bool afterFailure, bool viewText = false);
  TEncryption* Key() const { return FDecryption.get(); }
  const TSecretBytes& Password() const { return FCryptPwd; }
  bool Known() const { return !FCryptPwd.Empty(); }
  // Sets a password without asking (the command line's password file, the
  // zip page's archive password).
  void SetPassword(const TSecretBytes& password);
  // Forgets the password and wipes the key object.
  void Forget();
  // Questions asked so far.
  int Prompts() const { return FPrompts; }

private:
  void MakeDecryption();

  TRestoreQuery& FQuery;
  TSecretBytes FCryptPwd;
  std::unique_ptr<TEncryption> FDecryption;
  int FPrompts = 0;
};
