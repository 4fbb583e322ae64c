#pragma once
// The start-up code's process-wide values (program folder and name, shared
// configuration, language) for one test: given back at the end, with the
// English catalogues bound again, so a language a test chose never leaks.
#include "common/CommandLine.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"
#include "support/ScopedValue.h"

#include <string>

class ScopedTranslation {
public:
  ~ScopedTranslation() {
    SetProgramArguments({});
    BindCatalogues("en", {"AvTest", UnitsDomain});
  }

private:
  ScopedValue<std::string> FDir{ProgramDir}, FName{ProgramName}, FConfig{SharedConfigFile}, FCode{LanguageCode};
};
