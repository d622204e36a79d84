#pragma once

// Readers of the batch commands' CSV and JSON Lines, for the tests that
// read their answers back.

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace pelorin::fixtures {

// RFC 4180 as a reader sees it, written here so that the writer is checked
// by other code than its own: fields split at commas outside quotes, a
// quoted field's "" read as one quote, records ended by a line break
// outside quotes.
inline std::vector<QStringList> ReadCsv(const QString& text) {
  std::vector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != u'"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == u'"') field += text[++i];
      else quoted = false;
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      record << field;
      field.clear();
    } else if (c == u'\n') {
      record << field;
      records.push_back(record);
      record.clear();
      field.clear();
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(record.isEmpty() && field.isEmpty() && !quoted) << "the last record has no line break";
  return records;
}

inline std::vector<QJsonObject> ReadJsonLines(const QString& text) {
  std::vector<QJsonObject> objects;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": " << line.toStdString();
    EXPECT_TRUE(document.isObject()) << line.toStdString();
    objects.push_back(document.object());
  }
  return objects;
}

}  // namespace pelorin::fixtures
