#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("AvRestore");
  w.setCentralWidget(new QLabel("AvRestore"));
  w.show();
  return app.exec();
}
