/*
 * Searches an ELF image, read only through the caller's byte reader, for the version note and
 * collects its Key=Value strings into a map. ReadElfVersionNote checks the identification bytes to
 * fix word size and byte order in a TElf. It then tries the section headers, the named section
 * first and then every note section, and after that the PT_NOTE program headers. Both routes end
 * in ReadNoteArea, which reads a bounded block and walks its notes with FindNote. Every offset and
 * size goes through TElf::InFile before anything is read.
 */
#include "common/ElfVersionNote.h"

#include <cstring>
#include <vector>

namespace {
constexpr char SectionName[] = ".note.arcavo.version";
constexpr char NoteName[] = "Arcavo";
constexpr uint32_t NoteType = 1;
// Section type, segment type and escape index values from the ELF format.
constexpr uint32_t ShtNote = 7;
constexpr uint32_t PtNote = 4;
constexpr uint16_t ShnXIndex = 0xFFFF;
// No real version note or section name table comes near these sizes; they
// keep a forged header from making us read or allocate much.
constexpr uint64_t MaxNoteSection = 1 << 20;
constexpr uint64_t MaxNameTable = 16 << 20;
constexpr uint64_t MaxHeaders = 1 << 16;

// Holds the reader and the layout of one file. Read is a reference, so the reader must outlive the
// TElf.
struct TElf {
  const TByteReader& Read;
  uint64_t FileSize;
  bool Is64 = false;
  bool BigEndian = false;

  uint64_t Get(const unsigned char* p, int bytes) const {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const int shift = BigEndian ? (bytes - 1 - i) * 8 : i * 8;
      v |= uint64_t(p[i]) << shift;
    }
    return v;
  }
  uint64_t Word(const unsigned char* p) const { return Get(p, 4); }
  uint64_t Addr(const unsigned char* p) const { return Get(p, Is64 ? 8 : 4); }

  bool InFile(uint64_t offset, uint64_t size) const {
    // The test is written as a subtraction so that offset + size cannot wrap: offset 10 with size
    // 2^64-5 fails instead of passing.
    return offset <= FileSize && size <= FileSize - offset;
  }
  bool ReadBlock(uint64_t offset, uint64_t size, std::vector<unsigned char>& out) const {
    if (!InFile(offset, size)) return false;
    out.resize(size);
    return size == 0 || Read(offset, size, out.data());
  }
};

struct TSection {
  uint64_t Name, Type, Offset, Size, Link, Align;
};

void ParseDescriptor(const unsigned char* p, size_t size, TVersionValues& values) {
  size_t pos = 0;
  while (pos < size) {
    const void* end = std::memchr(p + pos, 0, size - pos);
    // A last string without a NUL runs to the end of the descriptor; pos then passes size and the
    // loop ends.
    const size_t len = end ? static_cast<const unsigned char*>(end) - (p + pos) : size - pos;
    const std::string entry(reinterpret_cast<const char*>(p + pos), len);
    const size_t eq = entry.find('=');
    // Entries without '=' or with an empty key are dropped. For a duplicate key, emplace keeps the
    // first value.
    if (eq != std::string::npos && eq > 0) values.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    pos += len + 1;
  }
}

// Walks the notes of one note area for ours.
bool FindNote(const TElf& elf, const std::vector<unsigned char>& data, uint64_t align, TVersionValues& values) {
  // Only an alignment of 8 gives 8-byte padding; every other alignment, 0 included, pads names and
  // descriptors to 4.
  const uint64_t a = align == 8 ? 8 : 4;
  auto pad = [a](uint64_t n) { return (n + a - 1) / a * a; };
  uint64_t pos = 0;
  while (data.size() - pos >= 12) {
    const uint64_t namesz = elf.Word(&data[pos]);
    const uint64_t descsz = elf.Word(&data[pos + 4]);
    const uint64_t type = elf.Word(&data[pos + 8]);
    pos += 12;
    const uint64_t rest = data.size() - pos;
    // The header fields come from the file, so each length is checked against the bytes left
    // before pos moves past it.
    if (namesz > rest || pad(namesz) > rest) return false;
    const uint64_t descPos = pos + pad(namesz);
    if (descsz > data.size() - descPos) return false;
    // sizeof NoteName counts the trailing NUL, so namesz must be 7 and the stored name must end in
    // a NUL.
    if (type == NoteType && namesz == sizeof NoteName &&
        std::memcmp(&data[pos], NoteName, sizeof NoteName) == 0) {
      ParseDescriptor(data.data() + descPos, descsz, values);
      return true;
    }
    const uint64_t next = descPos + pad(descsz);
    if (next > data.size()) return false;
    pos = next;
  }
  return false;
}

bool ReadNoteArea(const TElf& elf, uint64_t offset, uint64_t size, uint64_t align, TVersionValues& values) {
  if (size > MaxNoteSection) return false;
  std::vector<unsigned char> data;
  return elf.ReadBlock(offset, size, data) && FindNote(elf, data, align, values);
}

bool ReadSections(const TElf& elf, uint64_t shoff, uint64_t shentsize, uint64_t shnum, std::vector<TSection>& out) {
  const uint64_t minEntry = elf.Is64 ? 64 : 40;
  // Entries shorter than the fields read below are refused. MaxHeaders bounds shnum, which may
  // come from the file's first section header.
  if (shentsize < minEntry || shnum > MaxHeaders) return false;
  std::vector<unsigned char> raw;
  if (!elf.ReadBlock(shoff, shentsize * shnum, raw)) return false;
  out.clear();
  for (uint64_t i = 0; i < shnum; ++i) {
    const unsigned char* p = raw.data() + i * shentsize;
    TSection s{};
    s.Name = elf.Word(p);
    s.Type = elf.Word(p + 4);
    if (elf.Is64) {
      s.Offset = elf.Get(p + 24, 8);
      s.Size = elf.Get(p + 32, 8);
      s.Link = elf.Word(p + 40);
      s.Align = elf.Get(p + 48, 8);
    } else {
      s.Offset = elf.Word(p + 16);
      s.Size = elf.Word(p + 20);
      s.Link = elf.Word(p + 24);
      s.Align = elf.Word(p + 32);
    }
    out.push_back(s);
  }
  return true;
}

bool FromSections(const TElf& elf, const unsigned char* hdr, TVersionValues& values) {
  const uint64_t shoff = elf.Is64 ? elf.Get(hdr + 40, 8) : elf.Word(hdr + 32);
  const uint64_t shentsize = elf.Get(hdr + (elf.Is64 ? 58 : 46), 2);
  uint64_t shnum = elf.Get(hdr + (elf.Is64 ? 60 : 48), 2);
  uint64_t shstrndx = elf.Get(hdr + (elf.Is64 ? 62 : 50), 2);
  // An offset of 0 means there are no section headers, and the caller then tries the segments.
  if (shoff == 0) return false;

  std::vector<TSection> sections;
  // Large counts live in the first section header.
  if (shnum == 0 || shstrndx == ShnXIndex) {
    if (!ReadSections(elf, shoff, shentsize, 1, sections)) return false;
    if (shnum == 0) shnum = sections[0].Size;
    if (shstrndx == ShnXIndex) shstrndx = sections[0].Link;
  }
  if (!ReadSections(elf, shoff, shentsize, shnum, sections)) return false;

  // By name first; the name table may be missing or damaged, so fall back
  // to every note section.
  if (shstrndx < sections.size() && sections[shstrndx].Size <= MaxNameTable) {
    std::vector<unsigned char> names;
    const TSection& st = sections[shstrndx];
    if (elf.ReadBlock(st.Offset, st.Size, names)) {
      for (const TSection& s : sections) {
        // The name offset must leave room for the whole section name including its NUL, so a
        // longer name with the same start does not match.
        if (s.Name >= names.size() || names.size() - s.Name < sizeof SectionName) continue;
        if (std::memcmp(&names[s.Name], SectionName, sizeof SectionName) != 0) continue;
        if (ReadNoteArea(elf, s.Offset, s.Size, s.Align, values)) return true;
      }
    }
  }
  // This is also reached when the named section held no usable note; note sections are then tried
  // in table order.
  for (const TSection& s : sections)
    if (s.Type == ShtNote && ReadNoteArea(elf, s.Offset, s.Size, s.Align, values)) return true;
  return false;
}

// Files stripped of their section headers still carry the notes in
// PT_NOTE segments.
bool FromSegments(const TElf& elf, const unsigned char* hdr, TVersionValues& values) {
  const uint64_t phoff = elf.Is64 ? elf.Get(hdr + 32, 8) : elf.Word(hdr + 28);
  const uint64_t phentsize = elf.Get(hdr + (elf.Is64 ? 54 : 42), 2);
  const uint64_t phnum = elf.Get(hdr + (elf.Is64 ? 56 : 44), 2);
  const uint64_t minEntry = elf.Is64 ? 56 : 32;
  if (phoff == 0 || phentsize < minEntry) return false;
  std::vector<unsigned char> raw;
  if (!elf.ReadBlock(phoff, phentsize * phnum, raw)) return false;
  for (uint64_t i = 0; i < phnum; ++i) {
    const unsigned char* p = raw.data() + i * phentsize;
    if (elf.Word(p) != PtNote) continue;
    uint64_t offset, size, align;
    if (elf.Is64) {
      offset = elf.Get(p + 8, 8);
      size = elf.Get(p + 32, 8);
      align = elf.Get(p + 48, 8);
    } else {
      offset = elf.Word(p + 4);
      size = elf.Word(p + 16);
      align = elf.Word(p + 28);
    }
    if (ReadNoteArea(elf, offset, size, align, values)) return true;
  }
  return false;
}
}  // namespace

bool ReadElfVersionNote(const TByteReader& Read, uint64_t FileSize, TVersionValues& Values) {
  Values.clear();
  unsigned char hdr[64] = {};
  // Only the 52 bytes of the smaller header are read when the file is shorter than 64 bytes; hdr
  // was zeroed, so the bytes not read stay 0.
  if (FileSize < 52 || !Read(0, FileSize < 64 ? 52 : 64, hdr)) return false;
  if (std::memcmp(hdr, "\x7f" "ELF", 4) != 0) return false;
  TElf elf{Read, FileSize};
  if (hdr[4] == 1) elf.Is64 = false;
  else if (hdr[4] == 2) elf.Is64 = true;
  else return false;
  if (hdr[5] == 1) elf.BigEndian = false;
  else if (hdr[5] == 2) elf.BigEndian = true;
  else return false;
  // A 64-bit header needs all 64 bytes, which a file under 64 bytes cannot supply.
  if (elf.Is64 && FileSize < 64) return false;

  if (FromSections(elf, hdr, Values)) return true;
  // Clearing after each failed route means a false result always leaves Values empty.
  Values.clear();
  if (FromSegments(elf, hdr, Values)) return true;
  Values.clear();
  return false;
}

bool ReadElfVersionNote(const void* Data, size_t Size, TVersionValues& Values) {
  const auto* bytes = static_cast<const unsigned char*>(Data);
  TByteReader read = [bytes, Size](uint64_t offset, size_t size, void* dest) {
    if (offset > Size || size > Size - offset) return false;
    if (size) std::memcpy(dest, bytes + offset, size);
    return true;
  };
  return ReadElfVersionNote(read, Size, Values);
}
