// What a final release leaves of the shared window for the objects that
// still live: real window, real element table file, real settings file.
#include "server/chemical_substance.h"

#include "elements/database_location.h"
#include "platform/core/error.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"
#include "ui/window_slot.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace pelorin {
namespace {

using fixtures::kShipped;

QString Application() { return DatabaseSettingsApplication(QCoreApplication::applicationFilePath()); }

void Store(const QString& path) {
  SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), path);
}

QString Stored() { return GetSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName")); }

// A call finds its method by member id, whichever interface names it: two
// methods of one id would answer each other's calls.
TEST(ChemicalSubstanceClass, EveryMethodHasAnIdOfItsOwn) {
  std::map<uint32_t, QString> seen;
  for (const automation::MethodInterface& methods : ChemicalSubstanceClass().methodInterfaces)
    for (const automation::MethodDescription& method : methods.methods) {
      const QString name = methods.name + u'.' + method.name;
      const auto [at, added] = seen.emplace(method.id, name);
      EXPECT_TRUE(added) << name.toStdString() << " has the id of " << at->second.toStdString();
    }
  for (const automation::MemberDescription& member : ChemicalSubstanceClass().members)
    EXPECT_FALSE(seen.count(member.id)) << member.name.toStdString();
}

struct ReleaseCase {
  const char* name;
  bool shown;            // the user sees the window
  bool heldByClients;    // a client holds an object besides the one released
  bool windowStays;      // the remaining object still weighs with the binding
};

class FinalRelease : public testing::TestWithParam<ReleaseCase> {};

TEST_P(FinalRelease, StoresThePathAndKeepsTheWindowOnlyWhileItIsInUse) {
  const ReleaseCase& row = GetParam();
  Store(kShipped);
  WindowSlot slot;
  slot.HeldByClients = [&row] { return row.heldByClients; };
  auto remaining = std::make_unique<ChemicalSubstance>(slot);
  auto released = std::make_unique<ChemicalSubstance>(slot);
  if (row.shown) slot.Show();
  Store(QStringLiteral("/stored/meanwhile.mdb"));

  released->FinalRelease();
  released.reset();

  EXPECT_EQ(Stored(), kShipped) << "the release stored the path its object used";
  EXPECT_EQ(slot.IsLoaded(), row.windowStays);
  remaining->Formula = QStringLiteral("H2O");
  if (row.windowStays) {
    EXPECT_NEAR(remaining->Weight(), 18.015, 1e-4);
  } else {
    for (const auto& weigh : {std::function<void()>([&] { remaining->Weight(); }),
                              std::function<void()>([&] { remaining->Details(); })}) {
      try {
        weigh();
        ADD_FAILURE() << "weighed with the binding of an unloaded window";
      } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::NoElementTable) << error.what();
      }
    }
  }
  slot.HeldByClients = nullptr;
  slot.Unload();
}

// The remaining object stands for the server's own one where no client
// holds an object: that keeps nothing.
void PrintTo(const ReleaseCase& row, std::ostream* out) { *out << row.name; }

const ReleaseCase kReleaseCases[] = {
    {"TheLastClientsReleaseUnloadsAHiddenWindow", false, false, false},
    {"AnotherClientsLivingObjectKeepsTheHiddenWindowBound", false, true, true},
    {"TheUsersWindowStays", true, false, true},
    {"TheUsersWindowStaysWhileClientsHoldObjects", true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, FinalRelease, testing::ValuesIn(kReleaseCases),
                         [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
