#pragma once
// A backup folder and a destination for scenario tests of the restore
// driver, the options of a run between them, and one run.
#include "common/fs/FileUtils.h"
#include "restore/zip/AvFileList.h"
#include "restore/engine/RestoreEngine.h"
#include "support/ScriptedQuery.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    src = tmp / "src";
    dst = tmp / "dst";
    ASSERT_TRUE(ForceDirectories(src));
    ASSERT_TRUE(ForceDirectories(dst));
  }
  // From src to dst.
  TRestoreOptions Options(TRestoreMode mode, TOverwriteMode overwrite = omAlways) const {
    TRestoreOptions o;
    o.Mode = mode;
    o.Source = src;
    o.Target = dst;
    o.Overwrite = overwrite;
    o.LogName = tmp / "restore.log";
    return o;
  }
  // One run answered by query; its log and error list go to log and errors.
  TRestoreResult RunWith(TScriptedQuery& query, const TRestoreOptions& o, TFileTransferList* zipList = nullptr) {
    TRestoreEngine engine(query);
    engine.SetAvTempDir(tmp / "AvRest");
    engine.SetZipFileList(zipList);
    const TRestoreResult r = engine.Run(o);
    log = engine.LogLines();
    errors = engine.ErrorList();
    EXPECT_FALSE(engine.Busy());
    EXPECT_FALSE(engine.Restoring());
    return r;
  }

  ScopedTempDir tmp;
  std::string src, dst;
  std::vector<std::string> log, errors;
};
