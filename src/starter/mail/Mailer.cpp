// Sending over SMTP with libcurl.
#include "starter/mail/Mailer.h"

#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "starter/mail/MailAddress.h"
#include "starter/mail/SmtpDialogue.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

std::string NoSecureText() { return Tr("Error creating SSL session."); }
std::string UnknownErrorText() {
  return Tr("Unknown or other error: Can not determine owner, other error, or the error can not be revealed.");
}
std::string AuthFailedText() { return Tr("Authentication Failed"); }

namespace {

// Only regular files count, and an empty path is false. A file name that InFolder left empty
// therefore turns the extra root or client certificate off.
bool FileExists(const std::string& Path) {
  struct stat st {};
  return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ("/opt/av", "k.pem") gives "/opt/av/k.pem", as does ("/opt/av/", "k.pem"). An empty folder
// leaves the name as it is.
std::string InFolder(const std::string& Folder, const std::string& Name) {
  if (Name.empty()) return "";
  if (Folder.empty() || Folder.back() == '/') return Folder + Name;
  return Folder + "/" + Name;
}

struct TUpload {
  const std::string* Text;
  size_t Pos = 0;
};

// Copies as much of the remaining message as fits in curl's buffer. Returning 0 at the end of the
// text tells curl the upload is finished.
size_t ReadMessage(char* Buffer, size_t Size, size_t Count, void* User) {
  auto* up = static_cast<TUpload*>(User);
  size_t n = std::min(Size * Count, up->Text->size() - up->Pos);
  std::memcpy(Buffer, up->Text->data() + up->Pos, n);
  up->Pos += n;
  return n;
}

struct TDebugState {
  TSmtpDialogue* Dialogue;
  size_t DataBytes = 0;
};

// Curl's verbose trace goes to the dialogue: info lines, commands sent and replies received.
// Message body bytes are only counted, never logged. Returning 0 is what curl requires.
int DebugCallback(CURL*, curl_infotype Type, char* Data, size_t Size, void* User) {
  auto* st = static_cast<TDebugState*>(User);
  std::string_view text(Data, Size);
  switch (Type) {
    case CURLINFO_TEXT: st->Dialogue->Info(text); break;
    case CURLINFO_HEADER_OUT: st->Dialogue->Sent(text); break;
    case CURLINFO_HEADER_IN: st->Dialogue->Received(text); break;
    case CURLINFO_DATA_OUT: st->DataBytes += Size; break;
    default: break;
  }
  return 0;
}

// The root file is trusted besides the system's roots, which curl has
// loaded into the store before this runs.
CURLcode AddExtraRoot(CURL*, void* SslCtx, void* User) {
  const auto* file = static_cast<const std::string*>(User);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(SslCtx));
  // A root file that does not load aborts the handshake with CACERT_BADFILE. IsTlsSetupError maps
  // that to seNoSecure.
  if (!store || X509_STORE_load_file(store, file->c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
  return CURLE_OK;
}

// True for local TLS setup failures (files, engines, ciphers, missing support) rather than errors
// reported by the server.
bool IsTlsSetupError(CURLcode Code) {
  switch (Code) {
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_NOT_BUILT_IN: return true;
    default: return false;
  }
}

bool TlsBuiltIn() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  return v && (v->features & CURL_VERSION_SSL);
}

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TSlist {
  curl_slist* P = nullptr;
  ~TSlist() { curl_slist_free_all(P); }
  // P stays null when nothing was added. Transfer relies on this to detect that there are no
  // recipients.
  void Add(const std::string& S) { P = curl_slist_append(P, S.c_str()); }
};

}  // namespace

// The paths are resolved once. An empty name stays "" and never exists as a file.
TmMailer::TmMailer(std::string KeyPassword, std::string KeyFile, std::string CertFile, std::string RootFile,
                   std::string Folder)
    : FCertPwd(std::move(KeyPassword)),
      FKeyFile(InFolder(Folder, KeyFile)),
      FCertFile(InFolder(Folder, CertFile)),
      FRootFile(InFolder(Folder, RootFile)) {}

void TmMailer::SetFrom(const std::string& Name, const std::string& Address) {
  FFromName = Name;
  FFromAddress = Address;
}

// A replaced header keeps its first position.
void TmMailer::AddExtraHeader(const std::string& Name, const std::string& Value) {
  for (auto& [n, v] : FExtraHeaders)
    if (SameText(n, Name)) {
      v = Value;
      return;
    }
  FExtraHeaders.emplace_back(Name, Value);
}

// The list is cleared first, so each call reports only its own errors. Exceptions become
// seUnknown. Refused recipients also make the result false.
bool TmMailer::Send() {
  FErrors.clear();
  try {
    Transfer();
  } catch (const std::exception&) {
    AddError(TSendErrorType::seUnknown, UnknownErrorText());
  }
  return FErrors.empty();
}

// The order is: check TLS support, build the message, configure curl, perform, then sort the
// result into errors. Failures before perform return without connecting.
void TmMailer::Transfer() {
  InitCurl();
  // The protocol log is written only when FWriteLog is set; otherwise the dialogue gets an empty
  // name.
  TSmtpDialogue dialogue(FWriteLog ? FLogName : "", FPassword);
  const bool tls = FSecure != TSecTransfer::stNone;
  if (tls && !TlsBuiltIn()) {
    dialogue.Note("Error " + LogTimestamp() + " " + NoSecureText());
    AddError(TSendErrorType::seNoSecure, NoSecureText());
    return;
  }
  const std::string message = MessageText();
  if (message.empty()) {
    AddError(TSendErrorType::seUnknown, UnknownErrorText());
    return;
  }

  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    AddError(TSendErrorType::seUnknown, UnknownErrorText());
    return;
  }
  CURL* c = curl.get();
  // A host containing ':' is an IPv6 literal and needs brackets in the URL: "::1" becomes "[::1]".
  std::string host = FHost.find(':') != std::string::npos ? "[" + FHost + "]" : FHost;
  char* helo = curl_easy_escape(c, FHeloName.c_str(), 0);
  // The URL's path is the name given with EHLO / HELO.
  std::string url = std::string(FSecure == TSecTransfer::stImplicit ? "smtps://" : "smtp://") + host + ":" +
                    std::to_string(FPort) + "/" + (helo ? helo : "");
  curl_free(helo);

  char errbuf[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTimeoutMs));
  // The connect timeout is in milliseconds, but the reply and stall limits are in seconds with a
  // floor of one: 30000 ms gives 30 s, and 500 ms gives 1 s.
  const long secs = std::max(1, FTimeoutMs / 1000);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, secs);
  // Fewer than one byte per second for secs seconds aborts a stalled transfer.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, secs);

  switch (FSecure) {
    case TSecTransfer::stNone: curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE)); break;
    case TSecTransfer::stExplicit: curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY)); break;
    case TSecTransfer::stRequired:
    case TSecTransfer::stImplicit: curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)); break;
  }
  if (tls) {
    // TLS 1.2 or later, with the server's certificate and host name both verified.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (FileExists(FRootFile)) {
      curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AddExtraRoot);
      curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &FRootFile);
    }
    // The client certificate is offered only when both the certificate and the key file exist.
    if (FileExists(FCertFile) && FileExists(FKeyFile)) {
      curl_easy_setopt(c, CURLOPT_SSLCERT, FCertFile.c_str());
      curl_easy_setopt(c, CURLOPT_SSLKEY, FKeyFile.c_str());
      curl_easy_setopt(c, CURLOPT_KEYPASSWD, FCertPwd.c_str());
    }
  }
  // AUTH is attempted only when both a user and a password are set.
  if (!FUserId.empty() && !FPassword.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, FUserId.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, FPassword.c_str());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN;AUTH=PLAIN;AUTH=CRAM-MD5");
  }

  // The envelope sender is the bare From address. BCC addresses appear only in the envelope,
  // because MessageText writes no Bcc header.
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + FFromAddress + ">").c_str());
  TSlist rcpt;
  std::vector<std::string> all = FRecipients;
  all.insert(all.end(), FCC.begin(), FCC.end());
  all.insert(all.end(), FBCC.begin(), FBCC.end());
  // SetRecipients({"A <a@b>, c@d"}) gives RCPT TO <a@b> and <c@d>.
  for (const auto& a : EnvelopeAddresses(all)) rcpt.Add("<" + a + ">");
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.P);
  // When set, refused recipients do not abort the send as long as at least one is accepted.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, FContinueOnFailedRecipient ? 1L : 0L);

  TUpload upload{&message};
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));

  TDebugState debug{&dialogue};
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, DebugCallback);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &debug);

  // With no envelope recipients, no connection is made, and the check below reports "No
  // recipients".
  const CURLcode res = rcpt.P ? curl_easy_perform(c) : CURLE_OK;
  if (debug.DataBytes) dialogue.MessageSent(debug.DataBytes);

  // Refusals are recorded even when the transfer succeeds, so Send still returns false.
  for (const auto& [address, text] : dialogue.Refused())
    AddError(TSendErrorType::seFailedRecipient, text.empty() ? address : text);
  if (!rcpt.P) {
    AddError(TSendErrorType::seSmtp, Tr("No recipients"));
    return;
  }
  if (res == CURLE_OK) return;

  // Curl's error buffer is more specific than the generic text for the code.
  std::string detail = errbuf[0] ? PrintableText(errbuf) : curl_easy_strerror(res);
  // Denied logins, TLS setup failures and resource failures get the fixed texts. Every other error
  // keeps curl's detail.
  if (res == CURLE_LOGIN_DENIED) {
    AddError(TSendErrorType::seSmtp, AuthFailedText());
  } else if (tls && IsTlsSetupError(res)) {
    dialogue.Note("Error " + LogTimestamp() + " " + NoSecureText() + " (" + detail + ")");
    AddError(TSendErrorType::seNoSecure, NoSecureText());
  } else if (res == CURLE_OUT_OF_MEMORY || res == CURLE_FAILED_INIT) {
    AddError(TSendErrorType::seUnknown, UnknownErrorText());
  } else {
    // The server's own words say more than the library's summary.
    if (dialogue.LastReplyCode() >= 400 && detail.find(dialogue.LastReply()) == std::string::npos)
      detail += " (" + dialogue.LastReply() + ")";
    // The error also goes into the protocol log, when one is written, next to the dialogue.
    dialogue.Note("Error " + LogTimestamp() + " " + detail);
    AddError(TSendErrorType::seSmtp, detail);
  }
}
