/*
 * Builds a browsable view of a zip archive from its central directory. The constructor reads every
 * header once and keeps the files with their size and time. It gathers each folder, whether named
 * or implied by a path, into a table from parent to child names, which SubDirs and Files then
 * answer from. TArchiveCache keeps one listing per archive path and rebuilds it when the file's
 * time or size on disk differs.
 */
#include "restore/ui/ArchiveListing.h"

#include "common/base/Exceptions.h"
#include "common/fs/FileTimes.h"
#include "restore/zip/ZipRead.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {
QString ParentOf(const QString& Path) {
  const int slash = Path.lastIndexOf('/');
  return slash < 0 ? QString() : Path.left(slash);
}
// With no "/", lastIndexOf gives -1, so the whole path is the name.
QString NameOf(const QString& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }
bool LessNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }
}  // namespace

TArchiveListing::TArchiveListing(const QString& Archive) {
  QSet<QString> dirs;
  try {
    TZipRead reader(Archive.toStdString(), "", 0, ZipDefaultBufferSize);
    reader.ReadDirectory();
    for (int i = 0; i < reader.Count(); ++i) {
      const TPkHeader* h = reader.Header(i);
      // Trailing slashes are dropped below, so "a/b/" and "a/b" name the same folder.
      QString path = QString::fromStdString(reader.Filename(i));
      while (path.endsWith('/')) path.chop(1);
      if (path.isEmpty() || !h) continue;
      if (h->IsDir) {
        dirs.insert(path);
      } else {
        TArchiveEntry e;
        e.Path = path;
        e.Size = h->USize;
        e.Modified = QDateTime::fromSecsSinceEpoch(DosTimeToUnixTime(h->TimeStamp), Qt::UTC).toLocalTime();
        FFiles.push_back(e);
      }
      // Every folder on the way to an entry is a folder of the archive.
      for (QString p = ParentOf(path); !p.isEmpty(); p = ParentOf(p)) dirs.insert(p);
    }
    FReadable = true;
  } catch (const Exception&) {
    // On a read error the partial results are dropped and FReadable stays false.
    FFiles.clear();
    dirs.clear();
  }
  // A top-level folder is filed under the key "" because its parent is empty.
  for (const QString& d : dirs) FDirs[ParentOf(d)].push_back(NameOf(d));
  for (QStringList& names : FDirs) std::sort(names.begin(), names.end(), LessNoCase);
  std::sort(FFiles.begin(), FFiles.end(),
            [](const TArchiveEntry& a, const TArchiveEntry& b) { return LessNoCase(a.Path, b.Path); });
}

QStringList TArchiveListing::SubDirs(const QString& Inner) const { return FDirs.value(Inner); }

QVector<TArchiveEntry> TArchiveListing::Files(const QString& Inner) const {
  QVector<TArchiveEntry> result;
  // Root files have no "/", so their parent is "" and they match only Inner "".
  for (const TArchiveEntry& e : FFiles)
    if (ParentOf(e.Path) == Inner) result.push_back(e);
  return result;
}

std::shared_ptr<const TArchiveListing> TArchiveCache::Get(const QString& Archive) {
  const QFileInfo info(Archive);
  TItem& item = FItems[Archive];
  // A new path gets a default item with no listing, so the first Get always reads the archive.
  if (!item.Listing || item.Modified != info.lastModified() || item.Size != info.size()) {
    item.Modified = info.lastModified();
    item.Size = info.size();
    item.Listing = std::make_shared<TArchiveListing>(Archive);
  }
  return item.Listing;
}
