#pragma once
// The folders and files inside a zip archive, for browsing an archive like
// a folder on the directory page. Read once per archive and kept until the
// archive changes on disk or the cache is cleared (F5).
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

struct TArchiveEntry {
  QString Path;  // relative path inside the archive, "/" separated, no trailing "/"
  bool IsDir = false;
  QDateTime Modified;
  qint64 Size = 0;
};

class TArchiveListing {
public:
  // Reads the archive's directory; an archive that cannot be read (damaged,
  // encrypted names) lists nothing.
  explicit TArchiveListing(const QString& Archive);
  bool Readable() const { return FReadable; }
  // Folders directly below Inner ("" for the archive's root), sorted.
  QStringList SubDirs(const QString& Inner) const;
  // Files directly in Inner.
  QVector<TArchiveEntry> Files(const QString& Inner) const;

private:
  bool FReadable = false;
  QVector<TArchiveEntry> FFiles;
  QHash<QString, QStringList> FDirs;  // folder -> its subfolder names
};

class TArchiveCache {
public:
  std::shared_ptr<const TArchiveListing> Get(const QString& Archive);
  void Clear() { FItems.clear(); }

private:
  struct TItem {
    QDateTime Modified;
    qint64 Size = -1;
    std::shared_ptr<const TArchiveListing> Listing;
  };
  QHash<QString, TItem> FItems;
};
