#include "platform/data/mdb_reader.h"

#include "platform/core/error.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pelorin::mdb {
namespace {

QByteArray FileBytes(const char* name) {
  QFile file(QStringLiteral(PELORIN_TESTDATA_DIR "/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

QString FirstText(const TableData& data) {
  for (const auto& row : data.rows)
    for (const Field& f : row)
      if (f.kind == Field::Kind::Text) return f.text;
  return QString();
}

// A read again of the same bytes gives what the first read gave, bytes
// handed back included; a read of other bytes or another table is its own.
TEST(MdbReaderTest, ARepeatedReadGivesTheSameAndAChangedFileIsReadAfresh) {
  const QByteArray original = FileBytes("jet3-types.mdb");
  QByteArray first = original;
  const TableData a = ReadTable(first, QStringLiteral("a.mdb"), QStringLiteral("Table1"));
  QByteArray second = original;
  const TableData b = ReadTable(second, QStringLiteral("a.mdb"), QStringLiteral("Table1"));
  EXPECT_EQ(second, first);
  EXPECT_EQ(b.columnNames, a.columnNames);
  ASSERT_EQ(b.rows.size(), a.rows.size());
  EXPECT_EQ(FirstText(b), FirstText(a));

  QByteArray other = original;
  const TableData c = ReadTable(other, QStringLiteral("a.mdb"), QStringLiteral("Table2"));
  EXPECT_NE(c.columnNames, a.columnNames);

  // With its header gone, the same file is no database, and says so each time.
  for (int round = 0; round < 2; ++round) {
    QByteArray cut = original;
    cut.replace(0, 32, QByteArray(32, '\0'));
    try {
      ReadTable(cut, QStringLiteral("cut.mdb"), QStringLiteral("Table1"));
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Database);
      EXPECT_TRUE(e.message().contains(QStringLiteral("cut.mdb"))) << e.what();
    }
  }
}

}  // namespace
}  // namespace pelorin::mdb
