#pragma once
// A local account with a known password for tests of starts under another
// account; created with useradd, removed with userdel when the object goes.
// Needs root: Available() is false (and Reason() says why) otherwise.
#include <string>

class TThrowawayAccount {
public:
  TThrowawayAccount();
  ~TThrowawayAccount();
  TThrowawayAccount(const TThrowawayAccount&) = delete;
  TThrowawayAccount& operator=(const TThrowawayAccount&) = delete;

  bool Available() const { return FCreated; }
  const std::string& Reason() const { return FReason; }
  const std::string& Name() const { return FName; }
  const std::string& Password() const { return FPassword; }
  unsigned Uid() const { return FUid; }

private:
  std::string FName, FPassword, FReason;
  unsigned FUid = 0;
  bool FCreated = false;
};

// A folder below /tmp that every account may enter and write (mode 1777),
// removed with its contents when the object goes; the test sandbox itself
// is private to root.
class TSharedTempDir {
public:
  TSharedTempDir();
  ~TSharedTempDir();
  TSharedTempDir(const TSharedTempDir&) = delete;
  TSharedTempDir& operator=(const TSharedTempDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};
