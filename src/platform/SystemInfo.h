#pragma once
// User and machine facts the tools put into names and logs.
#include <string>

std::string UserName();      // login name of the current user
std::string ComputerName();  // host name
// Value of an environment variable, empty when unset.
std::string GetEnv(const std::string& name);
