#pragma once
// Abstract byte stream in the manner of the Delphi TStream, and an in-memory
// stream. Read/Write return the number of bytes moved and throw EStreamError
// when the underlying device fails; ReadBuffer/WriteBuffer also throw when
// fewer bytes than asked for could be moved.
#include "common/base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Returns the new position; throws EStreamError on an invalid target.
  virtual int64_t Seek(int64_t Offset, int Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t Size();

  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
};

// Growable stream over its own bytes, or a read-only view over bytes owned by
// someone else (which must outlive the stream).
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string Bytes);
  TMemoryStream(const void* Data, size_t Size);  // read-only view
  ~TMemoryStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override { return static_cast<int64_t>(DataSize()); }

  // Grows with zeros or truncates; the position is kept (clamped to the end).
  void SetSize(int64_t NewSize);
  void Clear();
  bool ReadOnly() const { return FView != nullptr; }
  const uint8_t* Memory() const;
  std::string Bytes() const;

private:
  size_t DataSize() const { return FView ? FViewSize : FData.size(); }
  std::vector<uint8_t> FData;
  const uint8_t* FView = nullptr;
  size_t FViewSize = 0;
  size_t FPos = 0;
};
