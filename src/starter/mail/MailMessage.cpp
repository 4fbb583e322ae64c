// Building the message with GMime.
#include "common/base/StrUtils.h"
#include "starter/mail/MailAddress.h"
#include "starter/mail/Mailer.h"

#include <gmime/gmime.h>

#include <fcntl.h>

#include <fstream>
#include <mutex>

namespace {

// Every GMime call needs g_mime_init first. call_once runs it a single time even when threads
// race. EnvelopeAddresses and MessageText call this before any other GMime use.
void InitGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T> struct TRef {
  // Releasing hands the reference to the caller, which is how the built parts leave the helpers
  // without being unreffed.
  T* P;
  explicit TRef(T* p) : P(p) {}
  ~TRef() {
    if (P) g_object_unref(P);
  }
  TRef(const TRef&) = delete;
  TRef& operator=(const TRef&) = delete;
  T* Release() {
    T* p = P;
    P = nullptr;
    return p;
  }
};

// Every line, the last included, ends in "\n". An empty list gives "".
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (const auto& l : Lines) text += l + "\n";
  return text;
}

// SMTP allows 998 bytes per line; longer lines need quoted-printable.
bool HasLongLine(const std::string& Text) {
  // The newline itself is not counted. A 999-byte line returns true, and so does a final line
  // without a trailing newline.
  size_t start = 0;
  for (size_t nl; (nl = Text.find('\n', start)) != std::string::npos; start = nl + 1)
    if (nl - start > 998) return true;
  return Text.size() - start > 998;
}

GMimeObject* TextPart(const char* Subtype, const std::string& Utf8, bool Latin1) {
  std::string bytes = Utf8;
  if (Latin1) {
    gsize len = 0;
    // Characters with no Latin-1 form become "?" rather than failing the conversion.
    char* conv = g_convert_with_fallback(Utf8.data(), Utf8.size(), "ISO-8859-1", "UTF-8", "?", nullptr, &len, nullptr);
    if (conv) {
      bytes.assign(conv, len);
      g_free(conv);
    }
  }
  TRef<GMimeTextPart> part(g_mime_text_part_new_with_subtype(Subtype));
  TRef<GMimeStream> mem(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  TRef<GMimeDataWrapper> data(g_mime_data_wrapper_new_with_stream(mem.P, GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part.P), data.P);
  g_mime_text_part_set_charset(part.P, Latin1 ? "iso-8859-1" : "utf-8");
  // 8bit is kept unless some line is over 998 bytes. In that case quoted-printable keeps the
  // encoded lines short.
  g_mime_part_set_content_encoding(GMIME_PART(part.P), HasLongLine(bytes) ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                                         : GMIME_CONTENT_ENCODING_8BIT);
  return GMIME_OBJECT(part.Release());
}

struct TExtType {
  const char* Ext;
  const char* Type;
};
// Looked up by the lowercased extension, which must match exactly.
const TExtType ExtTypes[] = {
    {"txt", "text/plain"},       {"log", "text/plain"},       {"csv", "text/csv"},
    {"htm", "text/html"},        {"html", "text/html"},       {"xml", "application/xml"},
    {"pdf", "application/pdf"},  {"zip", "application/zip"},  {"gz", "application/gzip"},
    {"png", "image/png"},        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},        {"json", "application/json"},
};

}  // namespace

// Examples: "r.PDF" gives application/pdf; "a.bin|pdf" gives application/pdf; "a|text/csv" gives
// text/csv. "d.x/f" gives application/octet-stream, because its dot comes before the last slash.
// Only the type part is trimmed.
std::string MimeTypeOfAttachment(const std::string& Entry, std::string& FileName) {
  size_t bar = Entry.find('|');
  FileName = Entry.substr(0, bar);
  std::string type = bar == std::string::npos ? "" : Trim(Entry.substr(bar + 1));
  if (!type.empty()) return type.find('/') != std::string::npos ? type : "application/" + type;
  size_t dot = FileName.rfind('.'), slash = FileName.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string ext = LowerCase(FileName.substr(dot + 1));
    for (const auto& e : ExtTypes)
      if (ext == e.Ext) return e.Type;
  }
  return "application/octet-stream";
}

// One entry may hold several addresses. Only mailboxes with a non-empty address are kept, so
// groups and entries that do not parse are dropped: "Name <a@b>, c@d" gives {"a@b","c@d"}.
std::vector<std::string> EnvelopeAddresses(const std::vector<std::string>& List) {
  InitGMime();
  std::vector<std::string> out;
  for (const auto& entry : List) {
    TRef<InternetAddressList> parsed(internet_address_list_parse(nullptr, entry.c_str()));
    if (!parsed.P) continue;
    for (int i = 0; i < internet_address_list_length(parsed.P); ++i) {
      InternetAddress* a = internet_address_list_get_address(parsed.P, i);
      if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
        if (addr && *addr) out.emplace_back(addr);
      }
    }
  }
  return out;
}

namespace {

// Entries that do not parse are skipped without an error.
void AddAddresses(GMimeMessage* Msg, GMimeAddressType Type, const std::vector<std::string>& List) {
  for (const auto& entry : List) {
    TRef<InternetAddressList> parsed(internet_address_list_parse(nullptr, entry.c_str()));
    if (parsed.P) internet_address_list_append(g_mime_message_get_addresses(Msg, Type), parsed.P);
  }
}

// Returns null when the file cannot be opened. The type always contains '/' because
// MimeTypeOfAttachment adds one, so the split below has both halves. The Content-Disposition file
// name is the part after the last '/'.
GMimeObject* AttachmentPart(const std::string& Entry) {
  std::string file;
  std::string type = MimeTypeOfAttachment(Entry, file);
  size_t slash = type.find('/');
  GError* err = nullptr;
  GMimeStream* stream = g_mime_stream_fs_open(file.c_str(), O_RDONLY, 0, &err);
  if (!stream) {
    if (err) g_error_free(err);
    return nullptr;
  }
  TRef<GMimeStream> fs(stream);
  TRef<GMimeDataWrapper> data(g_mime_data_wrapper_new_with_stream(fs.P, GMIME_CONTENT_ENCODING_DEFAULT));
  TRef<GMimePart> part(g_mime_part_new_with_type(type.substr(0, slash).c_str(), type.substr(slash + 1).c_str()));
  g_mime_part_set_content(part.P, data.P);
  size_t base = file.rfind('/');
  g_mime_part_set_filename(part.P, base == std::string::npos ? file.c_str() : file.c_str() + base + 1);
  g_mime_part_set_content_encoding(part.P, StartsText("text/plain", type) ? GMIME_CONTENT_ENCODING_8BIT
                                                                          : GMIME_CONTENT_ENCODING_BASE64);
  return GMIME_OBJECT(part.Release());
}

}  // namespace

// Only ctHtml with HTML lines gives an HTML body: the HTML part alone, or multipart/alternative
// with plain text first when FBody is not empty. Every other case gives one plain part.
// Attachments wrap the body in multipart/mixed. Only ctUtf8 is sent as UTF-8; ctAscii and ctHtml
// are converted to Latin-1.
std::string TmMailer::MessageText() const {
  InitGMime();
  TRef<GMimeMessage> msg(g_mime_message_new(TRUE));

  TRef<GMimeObject> body(nullptr);
  const bool latin1 = FContentType != TContentType::ctUtf8;
  if (FContentType == TContentType::ctHtml && !FHTMLBody.empty()) {
    GMimeObject* html = TextPart("html", JoinLines(FHTMLBody), true);
    if (FBody.empty()) {
      body.P = html;
    } else {
      GMimeMultipart* alt = g_mime_multipart_new_with_subtype("alternative");
      GMimeObject* plain = TextPart("plain", JoinLines(FBody), true);
      g_mime_multipart_add(alt, plain);
      g_mime_multipart_add(alt, html);
      // The multipart holds its own references, so dropping these leaves the parts owned by alt.
      g_object_unref(plain);
      g_object_unref(html);
      body.P = GMIME_OBJECT(alt);
    }
  } else {
    body.P = TextPart("plain", JoinLines(FBody), latin1);
  }
  if (!FAttachments.empty()) {
    TRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    g_mime_multipart_add(mixed.P, body.P);
    for (const auto& entry : FAttachments) {
      GMimeObject* part = AttachmentPart(entry);
      // The TRefs free the message and parts on this return. Send then reports an unknown error,
      // and SaveToFile returns false.
      if (!part) return "";  // a missing attachment must not go unnoticed
      g_mime_multipart_add(mixed.P, part);
      g_object_unref(part);
    }
    // mixed now holds the body, so this reference is no longer needed.
    g_object_unref(body.P);
    body.P = GMIME_OBJECT(mixed.Release());
  }
  g_mime_message_set_mime_part(msg.P, body.P);

  g_mime_message_add_mailbox(msg.P, GMIME_ADDRESS_TYPE_FROM, FFromName.c_str(), FFromAddress.c_str());
  AddAddresses(msg.P, GMIME_ADDRESS_TYPE_TO, FRecipients);
  AddAddresses(msg.P, GMIME_ADDRESS_TYPE_CC, FCC);
  g_mime_message_set_subject(msg.P, FSubject.c_str(), "utf-8");
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(msg.P, now);
  g_date_time_unref(now);
  // The Message-ID's domain is the From address after its last '@' ("x@b" gives b), or localhost
  // when there is no '@'.
  size_t at = FFromAddress.rfind('@');
  char* id = g_mime_utils_generate_message_id(at == std::string::npos ? "localhost" : FFromAddress.c_str() + at + 1);
  g_mime_message_set_message_id(msg.P, id);
  g_free(id);
  // These are set last, so an extra header with the same name as one set above replaces it.
  for (const auto& [name, value] : FExtraHeaders)
    g_mime_object_set_header(GMIME_OBJECT(msg.P), name.c_str(), value.c_str(), "utf-8");

  GMimeFormatOptions* opts = g_mime_format_options_new();
  // SMTP needs CR LF line ends on the wire.
  g_mime_format_options_set_newline_format(opts, GMIME_NEWLINE_FORMAT_DOS);
  TRef<GMimeStream> out(g_mime_stream_mem_new());
  g_mime_object_write_to_stream(GMIME_OBJECT(msg.P), opts, out.P);
  g_mime_format_options_free(opts);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.P));
  // The bytes are copied into the result before out drops the stream that owns them.
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// False when the message cannot be built or the write fails. Binary mode keeps the CR LF line ends
// unchanged.
bool TmMailer::SaveToFile(const std::string& Path) const {
  std::string text = MessageText();
  if (text.empty()) return false;
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  return static_cast<bool>(f);
}
