// Feeds arbitrary bytes to the INI reader: every encoding, every lookup, and
// the rendered text must read back to itself.
#include "common/base/IniFileUtils.h"
#include "common/base/StrUtils.h"
#include "common/base/TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TTextEncoding enc;
  // Whatever the bytes and whichever encoding is detected into enc, the decoded text must be valid
  // UTF-8, because it is what the INI reader is fed.
  const std::string text = DecodeTextWithBom(bytes, enc);
  Check(IsValidUtf8(text));

  TMemIniFile ini("");
  ini.LoadFromText(text);
  // Each section and key the reader lists must also be found by its own lookups; the typed reads
  // only have to return without crashing.
  for (const std::string& section : ini.ReadSections()) {
    Check(ini.SectionExists(section));
    for (const std::string& key : ini.ReadSection(section)) {
      Check(ini.ValueExists(section, key));
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, 0);
      (void)ini.ReadInt64(section, key, 0);
      (void)ini.ReadBool(section, key, false);
    }
    (void)ini.ReadSectionValues(section);
  }
  std::vector<std::string> history;
  // The history is read from and written back to the same section and key, so a history stored in
  // the input passes through AddToHistory and lands in the rendered text.
  ReadHistory(ini, "History", "History", true, DefaultHistoryLength, history);
  AddToHistory(history, SanitizeUtf8(text.substr(0, 40)));  // cut may split a character
  WriteHistory(ini, "History", "History", true, DefaultHistoryLength, history, false);

  // Any value written survives a render and a fresh parse.
  const std::string value = SanitizeUtf8(text.substr(text.size() / 2, 64));
  ini.WriteString("Fuzz", "Key", value);
  const std::string stored = ini.ReadString("Fuzz", "Key", "");
  // A stored value must come back without the surrounding characters Trim removes, since those
  // could not survive the render and fresh parse checked below.
  Check(stored == Trim(stored));
  const std::string rendered = ini.Render();
  TMemIniFile again("");
  again.LoadFromText(rendered);
  // Rendering must be a fixed point: parsing the rendered text and rendering it again gives the
  // same text.
  Check(again.Render() == rendered);
  Check(again.ReadString("Fuzz", "Key", "<none>") == stored);

  for (TTextEncoding e : {TTextEncoding::Ansi, TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
    TTextEncoding found;
    // Each of the four encodings, written with its byte-order mark, must decode back to exactly
    // the rendered text, so the detection in DecodeTextWithBom has to recognise every mark
    // EncodeTextWithBom writes.
    Check(DecodeTextWithBom(EncodeTextWithBom(rendered, e), found) == rendered);
  }
  (void)ConvertToUtf8(bytes, "CP850");
  (void)ConvertFromUtf8(text, "CP1252");
  return 0;
}
