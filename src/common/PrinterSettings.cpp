/*
 * Builds printer settings from one INI section. It starts from the struct's defaults, so each
 * missing key keeps its default, then narrows the style and orientation values.
 */
#include "common/PrinterSettings.h"

TPrinterSettings ReadPrinterSettings(const TMemIniFile& ini, const std::string& section) {
  TPrinterSettings s;
  s.PrtName = ini.ReadString(section, "Printer", s.PrtName);
  s.Margins.Top = ini.ReadInteger(section, "TopMargin", s.Margins.Top);
  s.Margins.Bottom = ini.ReadInteger(section, "BottomMargin", s.Margins.Bottom);
  s.Margins.Left = ini.ReadInteger(section, "LeftMargin", s.Margins.Left);
  s.Margins.Right = ini.ReadInteger(section, "RightMargin", s.Margins.Right);
  s.FontName = ini.ReadString(section, "FontName", s.FontName);
  s.FontSize = ini.ReadInteger(section, "FontSize", s.FontSize);
  // Only the four low bits survive, so other style bits are dropped; e.g. 0x13 gives 3 (bold and
  // italic).
  s.FontStyle = ini.ReadInteger(section, "FontStyle", s.FontStyle) & 0x0F;
  const int orientation = ini.ReadInteger(section, "Orientation", 0);
  s.Orientation = orientation == 1 ? 1 : 0;
  return s;
}
