// Archives written by the real peers: Info-ZIP zip, 7-Zip, Python's zipfile.
#include "restore/ZipTestUtil.h"

#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/zip/ZipProbes.h"

#include <iostream>

#include <utime.h>

namespace {

// The even value matters because the Info-ZIP archive below is written with -X, which leaves only
// the DOS time field, and MTimeOf is compared for equality.
constexpr time_t PeerTime = 1600000000;  // even: exact in FAT time too

// name is the path inside the archive with '/' separators; data is the exact content expected
// back.
struct TSourceFile {
  std::string name, data;
};

// Source files of the peers, all with PeerTime.
std::vector<TSourceFile> MakeSources(const std::string& dir) {
  // Covers a large compressible file, incompressible noise, an empty file two folders deep and a
  // non-ASCII UTF-8 name.
  std::vector<TSourceFile> files = {
      {"text.txt", std::string(200000, 'a') + "end"},
      {"sub/noise.bin", NoiseBytes(300000, 7)},
      {"sub/deeper/empty.txt", ""},
      {"sub/\xC3\xBC" "ber.txt", "umlaut"},
  };
  for (const auto& f : files) {
    // Nested names need their parent folders made before the write.
    ForceDirectories(ExtractFileDir(dir + "/" + f.name));
    WriteFileBytes(dir + "/" + f.name, f.data);
    // Both times are set after writing, since the write itself would stamp the current time.
    struct utimbuf t {PeerTime, PeerTime};
    utime((dir + "/" + f.name).c_str(), &t);
  }
  return files;
}

// Every file of the archive extracts byte-identical with its time.
void ExpectExtractsOrThrows(const std::string& zipName, const std::string& password,
                            const std::vector<TSourceFile>& files, const std::string& out) {
  TZipRead zip(zipName, password, 0, 0);
  zip.ReadDirectory();
  int found = 0;
  for (const auto& f : files) {
    // A negative index means the name is missing; the ASSERT only leaves this helper, and the test
    // goes on.
    int i = zip.IndexOf(f.name);
    ASSERT_GE(i, 0) << f.name << " missing in " << zipName;
    ++found;
    std::string path = zip.ExtractToDirectory(i, out, false);
    EXPECT_TRUE(ReadFileBytes(path) == f.data) << f.name;
    EXPECT_EQ(MTimeOf(path), PeerTime) << f.name;
    // Any EZipError from reading, extracting or comparing propagates to ExpectExtracts.
    zip.CompareToFile(i, path);
  }
  EXPECT_EQ(found, static_cast<int>(files.size()));
}

void ExpectExtracts(const std::string& zipName, const std::string& password, const std::vector<TSourceFile>& files,
                    const std::string& out) {
  // An EZipError is turned into a non-fatal failure that shows its code in hex and the system
  // message, so the other archives are still checked.
  try {
    ExpectExtractsOrThrows(zipName, password, files, out);
  } catch (const EZipError& e) {
    ADD_FAILURE() << e.what() << " code 0x" << std::hex << e.ZipError << " " << e.SysErrorMsg;
  }
}

}  // namespace

TEST(ZipPeers, InfoZip) {
  REQUIRE_PROGRAM("zip");
  ScopedTempDir dir;
  auto files = MakeSources(dir / "src");
  // -0 stores without compression, and -s 64k splits the roughly 500 KB of data into 64 KiB
  // segments, so split.z01 must exist.
  ASSERT_EQ(RunIn(dir / "src", "zip -q -r -X ../deflate.zip ."), 0);
  ASSERT_EQ(RunIn(dir / "src", "zip -q -r -0 ../stored.zip ."), 0);
  ASSERT_EQ(RunIn(dir / "src", "zip -q -r -0 -s 64k ../split.zip ."), 0);
  ASSERT_TRUE(Exists(dir / "split.z01"));
  for (const char* name : {"deflate.zip", "stored.zip", "split.zip"}) {
    SCOPED_TRACE(name);
    ExpectExtracts(dir / name, "", files, dir / ("out-" + std::string(name)));
  }
  EXPECT_GT(ZipLastSegmentNumber(dir / "split.zip"), 1);
  int keyMode;
  // keyMode is an out parameter and must read 0 for an archive with no encryption.
  EXPECT_FALSE(IsZipEncrypted(dir / "split.zip", keyMode));
  EXPECT_EQ(keyMode, 0);
}

TEST(ZipPeers, SevenZip) {
  REQUIRE_PROGRAM("7z");
  ScopedTempDir dir;
  auto files = MakeSources(dir / "src");
  ASSERT_EQ(RunIn(dir / "src", "7z a -tzip -mm=Deflate ../deflate.zip ."), 0);
  ExpectExtracts(dir / "deflate.zip", "", files, dir / "out");
  for (const char* aes : {"AES128", "AES192", "AES256"}) {
    SCOPED_TRACE(aes);
    std::string zip = std::string("aes-") + aes + ".zip";
    // -p sets the password and -mem the AES key strength for each archive.
    ASSERT_EQ(RunIn(dir / "src", std::string("7z a -tzip -pgeheim -mem=") + aes + " ../" + zip + " ."), 0);
    ExpectExtracts(dir / zip, "geheim", files, dir / ("out-" + zip));
    TZipRead wrong(dir / zip, "falsch", 0, 0);
    wrong.ReadDirectory();
    int i = wrong.IndexOf("text.txt");
    // A wrong password must fail with error 0x410B and must not leave a partly written wrong.txt.
    EXPECT_EQ(ZipErrorOf([&] { wrong.ExtractToFile(i, dir / "wrong.txt", false); }), 0x410Bu);
    EXPECT_FALSE(Exists(dir / "wrong.txt"));
  }
  // 7-Zip stores incompressible data under AES with actual method 0.
  TZipRead zip(dir / "aes-AES256.zip", "geheim", 0, 0);
  zip.ReadDirectory();
  const TPkHeader* noise = zip.Header(zip.IndexOf("sub/noise.bin"));
  EXPECT_EQ(noise->EncMode, 3);
  // The method 7-Zip picks for the noise entry varies, so a non-zero EncMeth is only printed.
  if (noise->EncMeth != 0) std::cout << "note: 7z deflated the noise entry (method " << noise->EncMeth << ")\n";
}

TEST(ZipPeers, PythonStreamedAndZip64) {
  REQUIRE_PROGRAM("python3");
  ScopedTempDir dir;
  auto files = MakeSources(dir / "src");
  // Writing to a pipe makes zipfile put sizes and CRC into data descriptors.
  const std::string script = R"(
import os, sys, zipfile, time
src, mode = sys.argv[1], sys.argv[2]
if mode == 'stream':
    with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED) as z:
        for root, dirs, names in os.walk(src):
            for n in sorted(names):
                p = os.path.join(root, n)
                info = zipfile.ZipInfo.from_file(p, os.path.relpath(p, src))
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(p, 'rb') as f, z.open(info, 'w') as w:
                    w.write(f.read())
else:
    with zipfile.ZipFile(sys.argv[3], 'w', zipfile.ZIP_STORED) as z:
        for i in range(70000):
            z.writestr(zipfile.ZipInfo('d%d/f%05d.txt' % (i % 7, i), (2020, 9, 13, 12, 26, 40)), str(i))
)";
  WriteFileBytes(dir / "mk.py", script);
  // Piping through cat makes stdout unseekable, which is what forces the data descriptors.
  ASSERT_EQ(RunIn(dir.Path(), "{ python3 mk.py src stream | cat > stream.zip; }"), 0);
  {
    TZipRead zip(dir / "stream.zip", "", 0, 0);
    ASSERT_EQ(ZipErrorOf([&] { zip.ReadDirectory(); }), 0u);
    ASSERT_GT(zip.Count(), 0);
    // Bit 3 of the general purpose flag marks an entry whose sizes and CRC follow its data.
    EXPECT_TRUE(zip.Header(0)->GpFlag & 0x0008);
  }
  ExpectExtracts(dir / "stream.zip", "", files, dir / "out");

  // 70000 entries is more than the 16-bit count in the classic end record can hold, so the archive
  // needs Zip64 records.
  ASSERT_EQ(RunIn(dir.Path(), "python3 mk.py src many many.zip"), 0);
  TZipRead zip(dir / "many.zip", "", 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(zip.Count(), 70000);
  // Entry i goes to folder i % 7; 69999 = 7 × 9999 + 6 gives d6.
  EXPECT_EQ(zip.Filename(69999), "d6/f69999.txt");
  TMemoryStream out;
  // 65539 = 7 × 9362 + 5, so the entry lies in d5 and holds its own number as text.
  ASSERT_TRUE(zip.ExtractToStream("d5/f65539.txt", out));
  EXPECT_EQ(out.Bytes(), "65539");
  TExtFileStream s(dir / "many.zip", fmOpenRead);
  EXPECT_EQ(ZipEntryCount(s), 70000);
}
