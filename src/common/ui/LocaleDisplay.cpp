/*
 * Points Qt's default locale at the C library's LC_TIME locale, cutting off any encoding suffix
 * after the dot, and gives date pickers the shared date format.
 */
#include "common/ui/LocaleDisplay.h"

#include "common/LocaleFormats.h"

#include <QDateTimeEdit>
#include <QLocale>

#include <clocale>

void FollowFormatLocale() {
  const char* name = std::setlocale(LC_TIME, nullptr);
  // A failed query (null) is treated as "C".
  const QString locale = QString::fromLatin1(name ? name : "C");
  // QLocale reads "C.UTF-8" as the system's locale, not as C.
  if (locale == "C" || locale == "POSIX" || locale.startsWith("C.") || locale.startsWith("POSIX."))
    QLocale::setDefault(QLocale::c());
  else
    QLocale::setDefault(QLocale(locale.section('.', 0, 0)));
}

void ShowLocaleDate(QDateTimeEdit* Edit) {
  if (Edit) Edit->setDisplayFormat(QString::fromStdString(LocaleFormats().DateFormat));
}
