#pragma once
// Gives a control its object name (tests and F11 find it by that) and its hint.
#include <QPushButton>
#include <QString>

template <class W>
W* Named(W* Widget, const char* Name, const QString& Hint = QString()) {
  Widget->setObjectName(Name);
  if (!Hint.isEmpty()) Widget->setToolTip(Hint);
  return Widget;
}

// A push button that Enter does not press unless it is the dialog's default.
inline QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Text) {
  auto* b = Named(new QPushButton(Text, Parent), Name);
  b->setAutoDefault(false);
  return b;
}
