#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("AvPlaner");
  w.setCentralWidget(new QLabel("AvPlaner"));
  w.show();
  return app.exec();
}
