#pragma once
// Gives gettext's process-wide state back when the scope ends: the locale,
// LANGUAGE, the bindings of Domains and the default domain (setting it
// again also drops the translations gettext cached), and the program
// arguments a language switch was given through.
#include "common/CommandLine.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

class ScopedGettext {
public:
  explicit ScopedGettext(std::vector<std::string> Domains) : FDomains(std::move(Domains)) {
    FLocale = std::setlocale(LC_ALL, nullptr);
    if (const char* v = std::getenv("LANGUAGE")) FLanguage = v;
    FDomain = textdomain(nullptr);
    for (const std::string& d : FDomains) FBindings.push_back(bindtextdomain(d.c_str(), nullptr));
  }
  ~ScopedGettext() {
    SetProgramArguments({});
    for (size_t i = 0; i < FDomains.size(); ++i) bindtextdomain(FDomains[i].c_str(), FBindings[i].c_str());
    if (FLanguage)
      setenv("LANGUAGE", FLanguage->c_str(), 1);
    else
      unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, FLocale.c_str());
    textdomain(FDomain.c_str());
  }
  ScopedGettext(const ScopedGettext&) = delete;
  ScopedGettext& operator=(const ScopedGettext&) = delete;

private:
  std::vector<std::string> FDomains, FBindings;
  std::string FLocale, FDomain;
  std::optional<std::string> FLanguage;
};
