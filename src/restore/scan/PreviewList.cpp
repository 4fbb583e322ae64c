/*
 * Turns a whole-directory scan or a schedule list into the preview dialog's lines and summary, and
 * parses such lines back into columns. Both previews feed a TPreviewBuilder, which appends header
 * and file lines, counts files under the latest header and totals files and sizes for
 * PreviewSummary. Sizes use the C locale's decimal point, and dates the local date-time text.
 */
#include "restore/RestoreTranslate.h"
#include "restore/scan/PreviewList.h"

#include "restore/RestoreTexts.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/Size.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"

#include <algorithm>
#include <clocale>

namespace {
// The separator is the first character of the current locale's decimal_point, or '.' when it has
// none; negative sizes count as 0 before the unsigned conversion.
std::string LocalSizeText(int64_t size) {
  const lconv* l = localeconv();
  const char sep = l && l->decimal_point && l->decimal_point[0] ? l->decimal_point[0] : '.';
  return SizeText(static_cast<uint64_t>(std::max<int64_t>(size, 0)), sep);
}

const std::string HeaderPrefix = std::string("*.") + PathDelimiter();

// The date part of the locale's short date and long time text.
std::string ShortDateText(int dayNumber) {
  // A whole day number is midnight of that day; the text is cut at its first space, and kept whole
  // when it has none.
  const std::string text = LocalDateTimeText(static_cast<TDateTime>(dayNumber));
  return text.substr(0, text.find(' '));
}

// Header is the index of the latest header line in Lines, -1 before the first, so files added
// before any header raise no count; Files and Size run over the whole preview.
struct TPreviewBuilder {
  TRestorePreview Preview;
  int Header = -1;
  uint64_t Files = 0, Size = 0;

  void AddHeader(const std::string& RelDir) {
    Header = static_cast<int>(Preview.Lines.size());
    Preview.Lines.push_back(PreviewHeaderLine(RelDir));
  }
  void AddFile(const std::string& Name, TDateTime Time, int64_t FileSize) {
    Preview.Lines.push_back(PreviewFileLine(Name, Time, FileSize));
    if (Header >= 0) ++Preview.Lines[Header].Count;
    ++Files;
    Size += static_cast<uint64_t>(std::max<int64_t>(FileSize, 0));
  }
};
}  // namespace

TPreviewLine PreviewHeaderLine(const std::string& RelDir, int Count) {
  return {HeaderPrefix + RelDir, Count};
}

TPreviewLine PreviewFileLine(const std::string& Name, TDateTime Modified, int64_t Size) {
  return {" " + Name + "|" + LocalDateTimeText(Modified) + "|" + LocalSizeText(Size), 0};
}

// The first character is the marker ('*' header, '#' excluded, otherwise a space) and is dropped.
// A file line splits at its first two bars: " a.txt|date|1 KB" gives a.txt, date and 1 KB; a
// missing bar leaves the later columns empty.
TPreviewColumns PreviewColumns(const TPreviewLine& Line) {
  TPreviewColumns c;
  if (Line.Text.empty()) return c;
  c.Header = Line.Text[0] == '*';
  c.Excluded = Line.Text[0] == '#';
  const std::string rest = Line.Text.substr(1);
  if (c.Header) {
    c.Name = rest;
    c.Modified = FileCountText(static_cast<uint64_t>(std::max(Line.Count, 0)));
    return c;
  }
  const size_t bar1 = rest.find('|');
  c.Name = rest.substr(0, bar1);
  if (bar1 == std::string::npos) return c;
  const size_t bar2 = rest.find('|', bar1 + 1);
  c.Modified = rest.substr(bar1 + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar1 - 1);
  if (bar2 != std::string::npos) c.Size = rest.substr(bar2 + 1);
  return c;
}

std::string PreviewSummary(uint64_t Files, uint64_t TotalSize) {
  if (Files == 0) return TrRestore("No files");
  if (Files == 1) return SafeFormat(TrRestore("1 file totaling %s"), {LocalSizeText(static_cast<int64_t>(TotalSize))});
  return SafeFormat(TrRestore("%u files totaling %s"), {static_cast<unsigned long long>(Files), LocalSizeText(static_cast<int64_t>(TotalSize))});
}

TRestorePreview DirectoryPreview(const TRestoreOptions& Options, const std::vector<TScannedDirectory>& Dirs) {
  TPreviewBuilder b;
  const bool include = Options.BakMode == bmInclude;
  for (const TScannedDirectory& dir : Dirs) {
    b.AddHeader(dir.RelPath);
    std::vector<const TDirCopyEntry*> files;
    for (const TDirCopyEntry& e : dir.Files) files.push_back(&e);
    // With security copies several versions meet under one name; the list
    // reads best by name then.
    if (include)
      std::stable_sort(files.begin(), files.end(), [](const TDirCopyEntry* a, const TDirCopyEntry* c) {
        // The sort is stable: versions whose names compare equal keep their restore order.
        return CompareText(a->Name, c->Name) < 0;
      });
    for (const TDirCopyEntry* e : files) b.AddFile(e->Name, e->Info.FTimeStamp, e->Info.FSize);
  }
  b.Preview.Title = TrRestore("Files selected for restore");
  b.Preview.BaseDir = Options.Source;
  b.Preview.Summary = PreviewSummary(b.Files, b.Size);
  if (include) b.Preview.Summary += " (\u2264 " + ShortDateText(Options.BakDate) + ")";
  b.Preview.Show = Options.EmptyDirs ? psOnlySelected : psOnlyNotEmpty;
  return std::move(b.Preview);
}

TRestorePreview SchedulePreview(const TRestoreOptions& Options, const TScheduleList& List) {
  TPreviewBuilder b;
  std::string lastDir;
  for (const TScheduleEntry& e : List.Items()) {
    const std::string dir = ExcludeTrailingPathDelimiter(ExtractFilePath(e.Key));
    // The list is in first-found order, so one directory can get several headers: a key of sub
    // first found in a later run comes after all keys of the earlier run.
    if (b.Header < 0 || dir != lastDir) b.AddHeader(dir);
    lastDir = dir;
    b.AddFile(ExtractFileName(e.Key), e.Info.FTimeStamp, e.Info.FSize);
  }
  b.Preview.Title = TrRestore("Files selected for restore");
  b.Preview.BaseDir = Options.Source;
  b.Preview.Summary = PreviewSummary(b.Files, b.Size);
  b.Preview.Show = psOnlySelected;
  return std::move(b.Preview);
}
