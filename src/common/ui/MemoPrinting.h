#pragma once
// Printing the viewer's lines: pages addressed in 0.1 mm, each starting
// with a bold header (title, page number, file name, a rule), long lines
// wrapped with "* " continuation pieces.
#include "common/PrinterSettings.h"

#include <QString>
#include <QStringList>

class QPrinter;

// Prints Lines on Printer (already set up, e.g. by the print dialog) as one
// job named JobName, in Settings' orientation, margins and font. Margins
// that leave no room for the header, a line or the continuation mark and a
// character are replaced by the default margins. False when the job could
// not start.
bool PrintLines(QPrinter& Printer, const QStringList& Lines, const TPrinterSettings& Settings,
                const QString& Title, const QString& FileName, const QString& JobName);
