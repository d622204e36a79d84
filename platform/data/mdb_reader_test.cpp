#include "platform/data/mdb_reader.h"

#include "platform/core/error.h"
#include "platform/data/jet_format.h"
#include "platform/data/mdb_handles.h"

#include <QFile>

#include <cctype>
#include <string>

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

namespace pelorin::mdb {
namespace {

// The shipped element table, damaged: each file is refused with the
// structure that does not hold together, and nothing is read outside it
// (the sanitizer builds and valgrind see to the latter).
struct DamagedFile {
  const char* name;
  const char* reason;
};

class DamagedFileTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFileTest, IsRefusedWithTheReason) {
  QByteArray bytes = FileBytes(GetParam().name);
  ASSERT_FALSE(bytes.isEmpty());
  try {
    ReadTable(bytes, QString::fromLatin1(GetParam().name), QStringLiteral("ATOMS"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database);
    EXPECT_TRUE(e.message().contains(QString::fromLatin1(GetParam().reason))) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DamagedFileTest,
    testing::Values(DamagedFile{"value-outside-page-1.mdb", "the page map of table \"ATOMS\" on page 1 has the unknown type 5"},
                    DamagedFile{"value-outside-page-2.mdb", "row 0 of page 5 of table \"ATOMS\" gives column \"ID\" 2 bytes"},
                    DamagedFile{"value-outside-page-3.mdb", "row 0 of page 5 of table \"ATOMS\" gives column \"\" 4 bytes"},
                    DamagedFile{"truncated-at-20480.mdb", "the table ATOMS holds 118 rows, 0 could be read"}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// ReadTable sets two fields of libmdb's MdbFile itself: the stream its
// pages come from and the database key. What the library wrote into a
// handle it opened must be where the installed header says, or those
// writes land elsewhere: a new mdbtools that moves them fails here first.
TEST(MdbReaderTest, TheLibraryLaysOutItsFileAsItsHeaderSays) {
  for (const char* name : {"jet3-types.mdb", "jet4-numeric.mdb"}) {
    SCOPED_TRACE(name);
    QByteArray bytes = FileBytes(name);
    ASSERT_GT(bytes.size(), jet::kVersionOffset);
    HandlePtr handle(mdb_open_buffer(bytes.data(), static_cast<size_t>(bytes.size()), MDB_NOFLAGS));
    ASSERT_TRUE(handle);
    MdbFile* f = handle->f;
    EXPECT_EQ(f->jet_version, static_cast<guint32>(static_cast<unsigned char>(bytes[jet::kVersionOffset])));
    EXPECT_EQ(f->refs, 1);
    EXPECT_FALSE(f->writable);
    ASSERT_NE(f->stream, nullptr);
    char head[4] = {};
    ASSERT_EQ(std::fseek(f->stream, 0, SEEK_SET), 0);
    ASSERT_EQ(std::fread(head, 1, sizeof head, f->stream), sizeof head);
    EXPECT_EQ(QByteArray(head, sizeof head), bytes.left(4));
  }
}

}  // namespace
}  // namespace pelorin::mdb
