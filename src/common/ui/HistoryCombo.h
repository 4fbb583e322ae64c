#pragma once
// History lists kept in INI sections, shown in combo boxes.
#include <QString>

#include <string>

class QComboBox;
class TMemIniFile;

// Makes Combo an editable history field. History is offered in the drop-down
// and as a popup of matching entries, but never completed into the typed
// text: a typed prefix of an entry (".../restore" beside ".../restore-zip")
// is a path of its own. Entries match the typed text only in exact case.
void MakeHistoryCombo(QComboBox* Combo);

// Loads the section's entries into Combo (MaxCount < 0: the drop-down
// count), selects the first, and applies the style rule: a drop-down list
// with an editable field for more than one entry, a plain edit otherwise.
// A missing section leaves Combo as it was.
void ReadHistory(const TMemIniFile& Ini, const std::string& Section, const std::string& Prefix,
                 bool SwapQuotes, int MaxCount, QComboBox* Combo);
// Writes at most MaxCount entries of Combo (MaxCount < 0: the drop-down count).
void WriteHistory(TMemIniFile& Ini, const std::string& Section, const std::string& Prefix,
                  bool SwapQuotes, int MaxCount, QComboBox* Combo, bool EraseFirst = true);
// Puts Text on top of Combo's list (moving an existing entry, dropping the
// last beyond the drop-down count), selects it and applies the style rule.
void AddToHistory(QComboBox* Combo, const QString& Text);
