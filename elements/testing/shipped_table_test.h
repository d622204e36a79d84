#pragma once

// A GoogleTest fixture whose suite weighs on the table the build ships,
// chemical.mdb beside the programs in the build tree, opened once for the
// suite. `Base` is ::testing::Test or a TestWithParam.

#include "elements/testing/atoms_file.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace pelorin::fixtures {

template <typename Base = ::testing::Test>
class ShippedTableTest : public Base {
 protected:
  static void SetUpTestSuite() {
    const QString path = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
    ASSERT_TRUE(QFile::exists(path)) << "chemical.mdb was not built";
    shipped_ = std::make_unique<OpenedTable>(path);
  }
  static void TearDownTestSuite() { shipped_.reset(); }
  static const ElementTable& Table() { return shipped_->table(); }

 private:
  static inline std::unique_ptr<OpenedTable> shipped_;
};

}  // namespace pelorin::fixtures
