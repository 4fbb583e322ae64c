#pragma once
// Passwords of AvStarter: the stored form in its settings file and the
// rules of the password dialogs (the dialogs themselves are windows).
#include "common/crypto/SecretBytes.h"

#include <string>

// The storage key from a constant of hexadecimal digit pairs (see
// StarterPasswords.cpp); empty for an empty constant.
TSecretBytes BuildStarterKey(const std::string& HexConstant);

// The stored text of a password: cut to 64 characters, padded with random
// characters, encrypted and armoured (Ascii85). Empty for an empty password;
// the text differs at every call.
std::string StorePassword(const TSecretBytes& Password);
// Empty for an empty or undecryptable text.
TSecretBytes LoadPassword(const std::string& Stored);

// The quality rating of a password as a percentage, 0..100.
int PasswordQuality(const std::string& Text);
// Its score, 0..500, from which the percentage follows.
int PasswordScore(const std::string& Text);
// The bar's percentage: 0 while Text is shorter than MinLength.
int PasswordBarPercent(const std::string& Text, unsigned MinLength);

// Check of the new-password dialog's OK.
enum TNewPasswordCheck { npAccepted, npTooShort, npMismatch };
// With Confirm: accepted when both are equal and Password is empty or has
// at least MinLength characters; too short is told first. Without Confirm:
// always accepted.
TNewPasswordCheck CheckNewPassword(const std::string& Password, const std::string& Repeat, unsigned MinLength,
                                   bool Confirm);
// "Minimum length of password is %u characters" or "Passwords do not
// match!", translated; empty when accepted.
std::string NewPasswordMessage(TNewPasswordCheck Check, unsigned MinLength);

// Prompt of the run-time password dialog for a group start and a task edit.
std::string GroupPasswordPrompt(const std::string& User, const std::string& Group);
std::string TaskPasswordPrompt(const std::string& User, const std::string& TaskFile);
