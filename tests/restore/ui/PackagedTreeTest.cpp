// Run by the package test (tests/packaging), which unpacks the Debian
// package and names its root in AV_PACKAGE_ROOT: AvRestore started from
// <root>/usr/bin with /lang:de takes its German texts and its help pages
// from that tree alone. The normal test run leaves these cases out.
#include "restore/ui/MainWindowFixture.h"
#include "common/CommandLine.h"
#include "common/HelpFile.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/Startup.h"
#include "common/ui/ShowHelp.h"
#include "support/ScopedValue.h"

#include <QUrl>

#include <cstdlib>
#include <libintl.h>

TEST_F(MainWindowFixture, PackagedTreeGermanWindowFindsItsHelp) {
  const char* packageRoot = std::getenv("AV_PACKAGE_ROOT");
  if (!packageRoot) GTEST_SKIP() << "AV_PACKAGE_ROOT names the unpacked package";
  const std::string usr = std::string(packageRoot) + "/usr";
  ScopedValue<std::string> keepDir(ProgramDir), keepName(ProgramName);
  struct TRestoreStart {
    ~TRestoreStart() {
      SetProgramArguments({});
      BindCatalogues("en", {"AvRestore", "Units", "dialogs"});
    }
  } restoreStart;
  SetProgramArguments({"/lang:de"});
  InitProgramPaths(usr + "/bin/AvRestore");
  InitTranslation(root.Path(), "Arcavo.cfg", {});
  ASSERT_EQ(LanguageCode, "de");
  for (const char* domain : {"AvRestore", "Units", "dialogs"})
    EXPECT_EQ(std::string(bindtextdomain(domain, nullptr)), usr + "/share/locale") << domain;
  EXPECT_EQ(HelpNotAvailableText(), "Die Hilfe ist auf diesem System nicht verfügbar!");

  std::vector<QUrl> opened;
  SetHelpUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  Open();
  EXPECT_EQ(Find<QPushButton>("btRestore")->text(), "Wiederherstellen");
  Click("btHelp");
  SetHelpUrlOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toLocalFile().toStdString(), usr + "/share/arcavo/help/av-restore.html");
  EXPECT_EQ(opened[0].fragment(), "avrest");
}
