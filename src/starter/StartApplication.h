#pragma once
// "Start an application under different user account": the checks of the
// dialog's Start buttons, which password applies, and the start itself,
// which does not wait for the program.
#include "common/crypto/SecretBytes.h"
#include "starter/TaskProperties.h"

#include <string>

enum TApplicationKind { akFileManager, akApplication };

// Empty when the program can be started: the file manager's path is an
// existing file, the application's first command-line item (quoted or not)
// exists. Otherwise "Please specify a file manager!" or "Please specify an
// application!".
std::string CheckApplication(TApplicationKind Kind, const std::string& CommandLine);

// True when the group's fixed password serves Account: the group has one
// and Account is the group's account (without regard to case). Otherwise
// the password is asked, titled ApplicationPasswordTitle(Account).
bool GroupPasswordServes(const TTaskProperties& Group, const std::string& Account);
// "Password for user: " + Account.
std::string ApplicationPasswordTitle(const std::string& Account);
// Minimum length the password dialog's quality bar uses here.
inline constexpr unsigned ApplicationPasswordMinLength = 8;

// Starts CommandLine under Account without waiting. Empty on success, else
// "Error starting application: %s" with the start error.
std::string StartApplicationAs(const std::string& Account, const TSecretBytes& Password,
                               const std::string& CommandLine);
