#pragma once
// INI files of the tools: read in any of the usual encodings, written as
// UTF-16LE with byte-order mark, held in memory for one load/save cycle.
#include "common/base/Exceptions.h"
#include "common/base/TextCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Raised when an INI file cannot be written: "Error writing to \"%s\"".
class EIniWriteError : public Exception {
public:
  using Exception::Exception;
  EIniWriteError(const std::string& msg, int errorCode) : Exception(msg), ErrorCode(errorCode) {}
  int ErrorCode = 0;  // errno of the failure, 0 when unknown
};

using TIniEncoding = TTextEncoding;  // Ansi, Utf8, Utf16LE, Utf16BE

// In-memory INI file: sections and entries in file order, names compared
// without regard to case, first match wins.
class TMemIniFile {
public:
  explicit TMemIniFile(std::string fileName); // loads the file if it exists
  virtual ~TMemIniFile() = default;

  const std::string& FileName() const { return FFileName; }
  TIniEncoding Encoding() const { return FEncoding; }      // as read (Ansi for a new file)
  void SetEncoding(TIniEncoding e) { FEncoding = e; }

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  int ReadInteger(const std::string& section, const std::string& ident, int def) const;
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  int64_t ReadInt64(const std::string& section, const std::string& ident, int64_t def) const;
  void WriteInt64(const std::string& section, const std::string& ident, int64_t value);
  bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
  void WriteBool(const std::string& section, const std::string& ident, bool value);

  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(const std::string& section) const;        // keys
  std::vector<std::string> ReadSectionValues(const std::string& section) const;  // raw entries
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& ident) const;
  void DeleteKey(const std::string& section, const std::string& ident);
  void EraseSection(const std::string& section);
  void EraseSectionValues(const std::string& section);  // keeps the section in place
  void Clear();

  std::string Render() const;  // the file text as written (CR LF line ends)
  // Writes the whole content in the current encoding, atomically.
  // Throws EIniWriteError.
  void UpdateFile() const;

  void LoadFromText(const std::string& utf8Text);  // replaces the content
  // errno of a file that exists but could not be read (then the object is
  // empty and UpdateFile refuses to replace the file), else 0.
  int LoadError() const { return FLoadError; }

protected:
  struct Section {
    std::string Name;
    std::vector<std::string> Entries; // "key=value" or a line without '='
    // Folded key -> position of its first entry; built on first lookup.
    mutable std::unordered_map<std::string, size_t> KeyIndex;
    mutable bool Indexed = false;
  };
  std::string FFileName;
  TIniEncoding FEncoding = TIniEncoding::Ansi;
  std::vector<Section> FSections;
  int FLoadError = 0;  // errno of a file that exists but could not be read

  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;
  Section& AddSection(const std::string& name);
  static size_t FindEntry(const Section& s, const std::string& ident);  // npos when absent

private:
  // Folded section name -> position of its first occurrence.
  mutable std::unordered_map<std::string, size_t> FSectionIndex;
  mutable bool FSectionsIndexed = false;
};

// The settings file class of all tools.
class TUnicodeIniFile : public TMemIniFile {
public:
  static std::unique_ptr<TUnicodeIniFile> CreateForRead(const std::string& fileName);
  static std::unique_ptr<TUnicodeIniFile> CreateForWrite(const std::string& fileName, bool clearEntries = false);

  // Writes Ident = Value into section [Unicode].
  void WriteProgramInfo(const std::string& ident, const std::string& value);
  bool ReadOnly() const { return FReadOnly; }

  // Writes the file back when writable. Throws EIniWriteError. The
  // destructor does not write: a save that can fail must be reported, so
  // writers call Save() explicitly.
  void Save();

private:
  explicit TUnicodeIniFile(std::string fileName) : TMemIniFile(std::move(fileName)) {}
  bool FReadOnly = true;
};

bool ReadBoolFromFile(const std::string& fileName, const std::string& section, const std::string& ident, bool def);
int ReadIntegerFromFile(const std::string& fileName, const std::string& section, const std::string& ident, int def);

// History lists: entries prefix+"0", prefix+"1", ... most recent first.
inline constexpr int DefaultHistoryLength = 50;
void ReadHistory(const TMemIniFile& ini, const std::string& section, const std::string& prefix, bool swapQuotes,
                 int maxCount, std::vector<std::string>& list);
void WriteHistory(TMemIniFile& ini, const std::string& section, const std::string& prefix, bool swapQuotes,
                  int maxCount, const std::vector<std::string>& list, bool eraseFirst);
// Opens fileName, writes the list and saves it keeping the file's encoding
// (no [Unicode] section is added). Throws EIniWriteError.
void WriteHistoryToFile(const std::string& fileName, const std::string& section, const std::string& prefix,
                        bool swapQuotes, int maxCount, const std::vector<std::string>& list, bool eraseFirst);
void AddToHistory(std::vector<std::string>& list, const std::string& text, int maxCount = DefaultHistoryLength);
