/*
 * Start-up for the Qt tools. RunProgram creates the QApplication, runs the shared start-up
 * sequence, points Qt's locale at LC_TIME and loads Qt's own translations. It then builds a main
 * window with the version label and enters the event loop. StartProgram comes first because
 * FollowFormatLocale and LoadQtTranslation read the locale and LanguageCode that follow from it.
 */
#include "common/ui/ProgramStart.h"

#include "common/DarkMode.h"
#include "common/ProcessValues.h"
#include "common/Startup.h"
#include "common/VersionInfo.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/LocaleDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVBoxLayout>

// Without Qt's catalogue its texts stay English.
void LoadQtTranslation(QApplication& app) {
  // Parented to the application. If no "qtbase_" catalogue for the language is found in Qt's
  // translations folder, it is deleted rather than installed.
  auto* translator = new QTranslator(&app);
  if (translator->load("qtbase_" + QString::fromStdString(LanguageCode),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(translator);
  else
    delete translator;
}

void ApplyDarkPalette(QApplication& App) {
  Q_UNUSED(App);
  ApplyStyle(true);
}

void StartQtProgram(QApplication& App, int argc, char** argv, const std::vector<std::string>& Domains) {
  StartProgram(argc, argv, Domains);
  FollowFormatLocale();
  LoadQtTranslation(App);
}

void ApplyConfiguredStyle(QApplication& App) {
  Q_UNUSED(App);
  ApplyStyle(UseDarkStyle(DecideStyle(DarkSwitchGiven(), SharedConfigFile)));
}

std::unique_ptr<QMainWindow> CreateMainWindow(QApplication& App, const std::string& BuiltInName) {
  const TProgramVersionTexts texts = LoadProgramVersion(BuiltInName);
  // The style is applied before any widget of the window is created.
  ApplyConfiguredStyle(App);

  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("mainWindow");
  window->setWindowTitle(QString::fromStdString(BuiltInName));
  auto* central = new QWidget(window.get());
  auto* layout = new QVBoxLayout(central);
  auto* label = new QLabel(QString::fromStdString(texts.VersionLabel), central);
  label->setObjectName("versionLabel");
  layout->addWidget(label);
  window->setCentralWidget(central);
  // Runs after the label exists, so its tab-stop handling covers it.
  PrepareForm(window.get());
  return window;
}

int RunProgram(int argc, char** argv, const std::string& BuiltInName, const std::vector<std::string>& Domains) {
  QApplication app(argc, argv);
  StartQtProgram(app, argc, argv, Domains);
  // Declared after app, so the window is destroyed before the application when the event loop
  // ends.
  const auto window = CreateMainWindow(app, BuiltInName);
  window->show();
  return app.exec();
}
