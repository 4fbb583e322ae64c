/*
 * Obtain returns the key object of a known password at once, building it on first use. Otherwise
 * it asks the query with one of three prompts, counts the question and turns the answer into a
 * TKeyResult. SetPassword and Forget replace or clear the password together with its key object.
 */
#include "restore/RestoreTranslate.h"
#include "restore/engine/PasswordLoop.h"

#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "restore/copy/CopyThread.h"
#include "restore/RestoreTexts.h"

TKeyResult TPasswordLoop::Obtain(const std::string& fileName, bool allowSkip, bool afterFailure,
                                 bool viewText) {
  if (Known()) {
    if (!FDecryption) MakeDecryption();
    return krKey;
  }
  TPasswordRequest request;
  const char* text = afterFailure ? N_("The password entered for\r\n%s\r\nis invalid! Please try again!")
                     : viewText   ? N_("To view encrypted file:\r\n%s\r\nrequires a password!")
                                  : N_("To restore encrypted file:\r\n%s\r\nrequires a password!");
  // The name escaped: only the text's own line breaks break the prompt.
  request.Prompt = SafeFormat(TrRestore(text), {ShortenPath(EscapeControls(fileName), 50)});
  request.FileName = fileName;
  request.AllowSkip = allowSkip;
  request.AfterFailure = afterFailure;
  ++FPrompts;
  TPasswordAnswer answer = FQuery.Password(request);
  switch (answer.Result) {
    case prOK:
      // An empty password keeps nothing, so Known stays false and the next encrypted file asks
      // again.
      if (answer.Password.Empty()) return krNoKey;
      FCryptPwd = std::move(answer.Password);
      MakeDecryption();
      return krKey;
    case prSkip:
      // Skip counts only when it was offered; otherwise it acts as Cancel.
      if (allowSkip) return krSkip;
      return krCancel;
    default:
      return krCancel;
  }
}

void TPasswordLoop::SetPassword(const TSecretBytes& password) {
  FCryptPwd = password;
  // The old key is dropped first, so an empty password leaves no key from an earlier one.
  FDecryption.reset();
  if (Known()) MakeDecryption();
}

void TPasswordLoop::Forget() {
  FCryptPwd.Clear();
  FDecryption.reset();
}

void TPasswordLoop::MakeDecryption() {
  FDecryption = std::make_unique<TEncryption>(FCryptPwd.Bytes(), DefaultKeyMode(FCryptPwd.Bytes()),
                                              DefaultRestoreBufSize);
}
