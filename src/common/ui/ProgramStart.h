#pragma once
// Start-up of the Qt tools: the shared start-up sequence, the version texts
// and the style, then a main window.
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QApplication;

// Qt's own texts (standard buttons, file dialogs) in the chosen language,
// for a program that ran the start-up sequence before it made App.
void LoadQtTranslation(QApplication& App);

// Switches the application to the dark style (ApplyStyle(true)).
void ApplyDarkPalette(QApplication& App);

// The start-up sequence (program paths, settings folder, language with the
// catalogues of Domains) and Qt's own translations, for a program that
// builds its main window itself.
void StartQtProgram(QApplication& App, int argc, char** argv, const std::vector<std::string>& Domains);
// The dark style when the "dark" switch or the shared configuration asks
// for it.
void ApplyConfiguredStyle(QApplication& App);

// A main window captioned BuiltInName, showing the version label (object
// name "versionLabel"), with the F11 field help; applies the dark style when
// the command line or the shared configuration asks for it. Expects the
// start-up sequence to have run.
std::unique_ptr<QMainWindow> CreateMainWindow(QApplication& App, const std::string& BuiltInName);

// The whole program: start-up sequence, main window, event loop.
int RunProgram(int argc, char** argv, const std::string& BuiltInName, const std::vector<std::string>& Domains = {});
