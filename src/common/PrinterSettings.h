#pragma once
// Page settings of the log viewer's printing, kept by the main program in
// its INI file and read by the tools.
#include "common/base/IniFileUtils.h"

#include <cstdint>
#include <string>

struct TPrinterMargins {
  int32_t Left = 200, Top = 150, Right = 100, Bottom = 150;  // 0.1 mm
};

struct TPrinterSettings {
  std::string PrtName;  // empty: the system's default printer
  TPrinterMargins Margins;
  int32_t Feed = 0;  // kept for the record, not used
  std::string FontName = "Courier New";
  int32_t FontSize = 10;   // points
  int32_t FontStyle = 0;   // bold 1, italic 2, underline 4, strikeout 8
  int32_t Orientation = 0; // 0 portrait, 1 landscape
};

// Reads the keys "Printer", "TopMargin", "BottomMargin", "LeftMargin",
// "RightMargin", "FontName", "FontSize", "FontStyle" and "Orientation" of
// section; missing keys keep the defaults, an orientation other than 0 or 1
// gives portrait.
TPrinterSettings ReadPrinterSettings(const TMemIniFile& ini, const std::string& section);
