// The yardstick of the idle and start-up benchmarks: a bare Qt window with a 100 ms timer that
// does nothing, shown at once. Usage: bare_window [title]
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("BareWindow"));
  window.resize(400, 40);
  window.show();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [] {});
  tick.start(100);
  return app.exec();
}
