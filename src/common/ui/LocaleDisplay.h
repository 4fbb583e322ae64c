#pragma once
// Qt's side of the locale formats: what Qt formats itself (date pickers,
// its dialogs' dates and numbers) reads like the texts of LocaleFormats.
class QDateTimeEdit;

// Qt's default locale becomes the C library's LC_TIME locale, which the
// start-up chose from the system and the language choice.
void FollowFormatLocale();
// The picker shows dates in the locale's date format (DateText).
void ShowLocaleDate(QDateTimeEdit* Edit);
