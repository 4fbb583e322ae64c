#pragma once
// Engine texts (UTF-8) in the scheduling dialogs.
#include <QString>

#include <string>

inline QString Q(const std::string& Text) { return QString::fromStdString(Text); }
inline std::string S(const QString& Text) { return Text.toStdString(); }
