/*
 * Loads a file whole for the viewer and turns its bytes into UTF-8 text. ReadViewerFile fills a
 * string through a descriptor and reports failures as Windows error codes. DecodeViewerText takes
 * those bytes by value, removes zero bytes where the encoding allows, and decodes them by
 * byte-order mark or by a chosen code page, with ANSI as the fallback.
 */
#include "common/ViewerText.h"

#include "common/CodePages.h"
#include "common/base/TextCodec.h"
#include "common/fs/WinError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Owns one descriptor and closes it on leaving scope, so each early return in ReadViewerFile
// closes the file; copying is disabled so the descriptor is closed once.
class TFd {
public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

void DropZeros(std::string& s) { s.erase(std::remove(s.begin(), s.end(), '\0'), s.end()); }

bool StartsWith(const std::string& s, const char* mark, size_t n) { return s.size() >= n && s.compare(0, n, mark, n) == 0; }
}  // namespace

int ReadViewerFile(const std::string& Name, std::string& Data) {
  TFd fd(open(Name.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return LastWinError();
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) return LastWinError();
  if (S_ISDIR(st.st_mode)) return ErrnoToWinError(EISDIR);
  if (st.st_size >= ViewerFileLimit) return ERROR_FILE_TOO_LARGE;
  // Read straight into the string; a file that grew since fstat goes on
  // in steps, up to the limit.
  size_t have = 0;
  // One byte more than fstat reported. A 10-byte file fills have to 10 of 11, the next read
  // returns 0 and the loop ends without growing; only a file that grew reaches have == size.
  Data.resize(static_cast<size_t>(st.st_size) + 1);
  for (;;) {
    if (have == Data.size()) {
      if (static_cast<int64_t>(have) >= ViewerFileLimit) return ERROR_FILE_TOO_LARGE;
      Data.resize(std::min<size_t>(have + 65536, static_cast<size_t>(ViewerFileLimit)));
    }
    const ssize_t n = read(fd.Get(), Data.data() + have, Data.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastWinError();
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  Data.resize(have);
  return ERROR_SUCCESS;
}

TViewerText DecodeViewerText(std::string Data, int CodePage) {
  TViewerText r;
  if (CodePage <= 0) {
    // Checked on the raw bytes, because dropping zeros first would ruin UTF-16 text before
    // DecodeTextWithBom sees its mark.
    const bool utf16 = StartsWith(Data, "\xFF\xFE", 2) || StartsWith(Data, "\xFE\xFF", 2);
    if (!utf16) DropZeros(Data);
    TTextEncoding encoding;
    r.Text = DecodeTextWithBom(Data, encoding);
  } else {
    DropZeros(Data);
    // The code page's own mark is skipped so that it does not show as text.
    const std::string_view body = std::string_view(Data).substr(CodePageBomLength(Data, static_cast<unsigned>(CodePage)));
    if (!DecodeCodePage(body, static_cast<unsigned>(CodePage), r.Text)) {
      r.CodePageFailed = true;
      r.Text = AnsiToUtf8(body);
    }
  }
  // Code pages such as UTF-7 can spell a zero character without a zero byte.
  DropZeros(r.Text);
  return r;
}
