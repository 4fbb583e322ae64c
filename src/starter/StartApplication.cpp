/*
 * Checks and starts a program for the start-as-other-user dialog, decides whether the group's
 * stored password can be used, and starts the process without waiting for it.
 */
#include "starter/StartApplication.h"

#include "common/CommandLineText.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "common/fs/FileUtils.h"
#include "platform/Process.h"

std::string CheckApplication(TApplicationKind Kind, const std::string& CommandLine) {
  if (Kind == akFileManager)
    return FileExists(CommandLine) ? std::string() : Tr("Please specify a file manager!");
  // Only the first command-line item is checked; an empty line fails.
  const std::vector<std::string> args = SplitCommandLine(CommandLine);
  return !args.empty() && FileExists(args[0]) ? std::string() : Tr("Please specify an application!");
}

bool GroupPasswordServes(const TTaskProperties& Group, const std::string& Account) {
  return !Group.Pwd.Empty() && SameText(Group.User, Account);
}

std::string ApplicationPasswordTitle(const std::string& Account) { return Tr("Password for user: ") + Account; }

std::string StartApplicationAs(const std::string& Account, const TSecretBytes& Password,
                               const std::string& CommandLine) {
  try {
    // Release gives up the handle so nothing waits on the process; a start error becomes the
    // returned text instead of propagating.
    StartAsUser(Account, Password.Bytes(), CommandLine).Release();
    return {};
  } catch (const EProcessError& e) {
    return SafeFormat(Tr("Error starting application: %s"), {e.what()});
  }
}
