#pragma once
// Answers the next modal window other than Outer (a message or question)
// through WhenModal: its texts are appended to Texts as one entry, then its
// "Yes" or "No" button is clicked, or it is closed when it has neither.
#include "support/ui/WhenModal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QWidget>

inline void AnswerModal(bool Yes, QStringList* Texts = nullptr, QWidget* Outer = nullptr) {
  WhenModal(
      [Yes, Texts](QWidget* w) {
        if (Texts) {
          QStringList all;
          for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) all << l->text();
          *Texts << all.join('\n');
        }
        const QString want = Yes ? "Yes" : "No";
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
          if (b->isVisible() && b->text().remove('&') == want) {
            b->click();
            return;
          }
        }
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
      },
      Outer);
}
