#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("AvStarter");
  w.setCentralWidget(new QLabel("AvStarter"));
  w.show();
  return app.exec();
}
