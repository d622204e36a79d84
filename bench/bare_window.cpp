// The least a Qt Widgets window can be: one label, shown at once. The floor
// under chemical's start in window_map_bench:
//   build/bin/window_map_bench --chemical build/bin/bare_window --peer kcalc
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Chemical Formula:"));
  label.show();
  return app.exec();
}
