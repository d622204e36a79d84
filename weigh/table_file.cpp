#include "weigh/table_file.h"

#include "elements/database_path.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace pelorin {

std::unique_ptr<TableFile> TableFile::Open(const std::optional<QString>& named, const char* command) {
  const auto complain = [command](const QString& message) {
    std::fprintf(stderr, "%s: %s\n", command, message.toLocal8Bit().constData());
  };
  const QString path = named ? *named : RememberedDataBaseFileName(QCoreApplication::applicationFilePath());
  if (!FileExists(path)) {
    complain(named ? QStringLiteral("the element table '%1' is no file").arg(path)
                   : QStringLiteral("the element table '%1' is no file; choose one in the window, or "
                                    "name one with --table")
                         .arg(path));
    return nullptr;
  }
  std::unique_ptr<TableFile> file(new TableFile);
  try {
    file->view_.DatabaseName = path;
    file->view_.RecordSource = QStringLiteral("ATOMS");
    file->view_.Refresh();
  } catch (const std::exception& error) {
    complain(QString::fromUtf8(error.what()));
    return nullptr;
  }
  return file;
}

}  // namespace pelorin
