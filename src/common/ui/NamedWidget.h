#pragma once
// Gives a control its object name (tests and F11 find it by that) and its hint.
#include <QString>

template <class W>
W* Named(W* Widget, const char* Name, const QString& Hint = QString()) {
  Widget->setObjectName(Name);
  if (!Hint.isEmpty()) Widget->setToolTip(Hint);
  return Widget;
}
