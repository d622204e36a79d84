// The server as its clients meet it: started by the bus for a client's
// creation, reached by member name, and ended when nothing is left.
#include "platform/automation/client/client.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/core/error.h"
#include "platform/data/jet4_writer.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace pelorin {
namespace {

using automation::CreateObject;
using automation::ExportedObject;
using automation::Object;
using automation::testing::PrivateBus;
using namespace fixtures;

PrivateBus* gBus = nullptr;

class ServerBusTest : public testing::Test {
 protected:
  void SetUp() override {
    StoreDatabasePath(kShipped);
  }
  void TearDown() override {
    // Every test leaves no object behind; the idle server then ends by
    // itself, and the next test starts a fresh one.
    ASSERT_TRUE(gBus->WaitUntilUnowned(kIdentifier));
  }
};

float WeightOf(const Object& substance) {
  return static_cast<float>(substance.Get(QStringLiteral("Weight")).toDouble());
}

TEST_F(ServerBusTest, ANewObjectIsEmptyAndWeighsNothing) {
  ASSERT_EQ(gBus->OwnerPid(kIdentifier), 0);
  Object substance = CreateObject(kIdentifier);
  EXPECT_NE(gBus->OwnerPid(kIdentifier), 0) << "the bus started the server";
  EXPECT_EQ(substance.Get(QStringLiteral("Name")).toString(), QString());
  EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString(), QString());
  EXPECT_EQ(WeightOf(substance), 0.0f);
}

TEST_F(ServerBusTest, WeighsAndRewritesTheBracketsOfItsOwnFormula) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Name"), QStringLiteral("potassium ferricyanide"));
  substance.Put(QStringLiteral("Formula"), QStringLiteral("K3[Fe(CN)6]"));
  const float expected = static_cast<float>(3 * 39.0983 + 55.845 + 6 * (12.011 + 14.007));
  EXPECT_EQ(WeightOf(substance), expected);
  EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString(), QStringLiteral("K3(Fe(CN)6)"));
  EXPECT_EQ(WeightOf(substance), expected) << "a second read weighs the same";
  EXPECT_EQ(substance.Get(QStringLiteral("Name")).toString(), QStringLiteral("potassium ferricyanide"));
}

TEST_F(ServerBusTest, TakesTheFormulaFromAnObjectOfTheClient) {
  QString boxText = QStringLiteral("CuSO4･5H2O");
  ExportedObject box([&] { return boxText; });
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), box);
  EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString(), boxText);
  const double expected = 63.546 + 32.06 + 4 * 15.999 + 5 * (2 * 1.008 + 15.999);
  EXPECT_EQ(WeightOf(substance), static_cast<float>(expected));
}

TEST_F(ServerBusTest, ADamagedDatabaseFileReachesTheCreatingClient) {
  const QString damaged = gBus->Root() + QStringLiteral("/damaged.mdb");
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is no Access database\n");
  file.close();
  StoreDatabasePath(damaged);
  try {
    CreateObject(kIdentifier);
    FAIL() << "created over a damaged file";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::Database);
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(damaged)) << error.what();
  }
}

TEST_F(ServerBusTest, TheFinalReleaseRemembersThePathAndTheIdleServerEnds) {
  const QString copy = gBus->Root() + QStringLiteral("/元素 table.mdb");
  ASSERT_TRUE(QFile::copy(kShipped, copy));
  StoreDatabasePath(copy);
  Object witness = CreateObject(kIdentifier);
  {
    Object substance = CreateObject(kIdentifier);
    substance.Put(QStringLiteral("Formula"), QStringLiteral("NaCl"));
    EXPECT_NEAR(WeightOf(substance), 22.98976928 + 35.45, 1e-4);
    StoreDatabasePath(QStringLiteral("/nowhere/else.mdb"));
  }
  // A Release is answered before the final release runs, and that has
  // ended before the server serves its next call, of any client: once the
  // witness's call is answered, the object's release has written back the
  // path it used, over what was stored meanwhile.
  witness.Get(QStringLiteral("Name"));
  EXPECT_EQ(StoredDatabasePath(), copy);
  witness.Release();
  EXPECT_TRUE(gBus->WaitUntilUnowned(kIdentifier));
  EXPECT_EQ(StoredDatabasePath(), copy) << "the server's own object stored the same path at its end";
}

// The objects living in the server now, as introspecting /objects lists
// them; served in turn with every other call.
int LivingObjects() {
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(kIdentifier, QStringLiteral("/objects"),
                                     QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
      QDBus::Block, 30000);
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  return int(reply.arguments().value(0).toString().count(QStringLiteral("<node name=")));
}

// Another program on the bus: a connection of its own, reaching the server
// through QtDBus as any D-Bus client might.
class OtherClient {
 public:
  explicit OtherClient(const QString& name) : name_(name), bus_(QDBusConnection::connectToBus(gBus->Address(), name)) {
    EXPECT_TRUE(bus_->isConnected()) << bus_->lastError().message().toStdString();
  }
  ~OtherClient() { Leave(); }

  QString Create() {
    const QDBusMessage reply = Call(QStringLiteral("/"), QStringLiteral("Pelorin.Automation.ClassFactory"),
                                    QStringLiteral("CreateInstance"), {});
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
  }
  // Puts `formula` and reads the weight, as a keystroke of a client does.
  float Weigh(const QString& path, const QString& formula) {
    Call(path, kProperties, QStringLiteral("Set"),
         {kClassInterface, QStringLiteral("Formula"), QVariant::fromValue(QDBusVariant(formula))});
    const QDBusMessage reply = Call(path, kProperties, QStringLiteral("Get"), {kClassInterface, QStringLiteral("Weight")});
    return static_cast<float>(reply.arguments().value(0).value<QDBusVariant>().variant().toDouble());
  }
  void Release(const QString& path) { Call(path, QStringLiteral("Pelorin.Automation.Object"), QStringLiteral("Release"), {}); }
  // The connection closes once no QDBusConnection refers to it.
  void Leave() {
    if (!bus_) return;
    bus_.reset();
    QDBusConnection::disconnectFromBus(name_);
  }

 private:
  inline static const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
  inline static const QString kClassInterface = QStringLiteral("Pelorin._ChemicalSubstance");

  QDBusMessage Call(const QString& path, const QString& interface, const QString& member, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kIdentifier, path, interface, member);
    call.setArguments(args);
    const QDBusMessage reply = bus_->call(call, QDBus::Block, 30000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << member.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply;
  }

  QString name_;
  std::optional<QDBusConnection> bus_;
};

// Something that ends objects other than ours while ours is half way
// through a keystroke (its Formula put, its Weight not yet read).
// `beforeTheEnd` runs once those objects are made and before they end.
struct OthersCase {
  const char* name;
  void (*act)(const std::function<void()>& beforeTheEnd);
};

void PrintTo(const OthersCase& row, std::ostream* out) { *out << row.name; }

const OthersCase kOthersCases[] = {
    {"AnotherClientWeighsAndReleases",
     [](const std::function<void()>& beforeTheEnd) {
       OtherClient other(QStringLiteral("releasing client"));
       const QString path = other.Create();
       EXPECT_NEAR(other.Weigh(path, QStringLiteral("NaCl")), 22.98976928 + 35.45, 1e-4);
       beforeTheEnd();
       other.Release(path);
     }},
    {"AnotherClientGoesAwayHoldingObjects",
     [](const std::function<void()>& beforeTheEnd) {
       OtherClient other(QStringLiteral("leaving client"));
       for (int i = 0; i < 20; ++i) other.Create();
       ASSERT_EQ(LivingObjects(), 21);
       beforeTheEnd();
       other.Leave();
       // The server lets them go together in one call of its own; the first
       // answer after it finds their path stored.
       QDeadlineTimer deadline(30000);
       while (LivingObjects() != 1) ASSERT_FALSE(deadline.hasExpired()) << "the objects of the client that left live on";
     }},
    {"OurOwnOtherObjectIsReleased",
     [](const std::function<void()>& beforeTheEnd) {
       Object second = CreateObject(kIdentifier);
       beforeTheEnd();
       second.Release();
     }},
};

class OthersEnd : public ServerBusTest, public testing::WithParamInterface<OthersCase> {};

// Each final release stores the path its object used, and none of them takes
// the element table from an object a client still holds.
TEST_P(OthersEnd, OurObjectKeepsItsElementTableAndEachReleaseStoresThePath) {
  Object ours = CreateObject(kIdentifier);
  ours.Put(QStringLiteral("Formula"), QStringLiteral("H2O"));
  const QString copy = gBus->Root() + QStringLiteral("/other copy.mdb");
  ASSERT_TRUE(QFile::exists(copy) || QFile::copy(kShipped, copy));
  StoreDatabasePath(copy);
  GetParam().act([] { StoreDatabasePath(QStringLiteral("/nowhere/else.mdb")); });
  EXPECT_NEAR(WeightOf(ours), 18.015, 1e-4);
  EXPECT_EQ(StoredDatabasePath(), copy);
}

INSTANTIATE_TEST_SUITE_P(Rows, OthersEnd, testing::ValuesIn(kOthersCases),
                         [](const testing::TestParamInfo<OthersCase>& info) { return info.param.name; });

const QString kDetails = QStringLiteral("Pelorin.ChemicalSubstance.Details");

// Composition rows as symbol, amount and mass fraction.
struct Share {
  QString symbol;
  double amount;
  double fraction;
};

std::vector<Share> CompositionOf(const Object& substance) {
  std::vector<Share> shares;
  for (const QVariantList& row : substance.Call(kDetails, QStringLiteral("Composition"))) {
    EXPECT_EQ(row.size(), 3);
    shares.push_back({row.value(0).toString(), row.value(1).toDouble(), row.value(2).toDouble()});
  }
  return shares;
}

TEST_F(ServerBusTest, DetailsGiveTheCompositionOfTheFormula) {
  constexpr double H = 1.008, N = 14.007, O = 15.999, S = 32.06, Cl = 35.45, Co = 58.933194, Cu = 63.546;
  struct Case {
    QString formula;
    QString formulaAfter;  // as a Weight read leaves it
    std::vector<Share> expected;
  };
  const double complex = Co + 6 * N + 18 * H + 3 * Cl;
  const double hydrate = Cu + S + 4 * O + 5 * (2 * H + O);
  const Case cases[] = {
      {QStringLiteral("[Co(NH3)6]Cl3"), QStringLiteral("(Co(NH3)6)Cl3"),
       {{QStringLiteral("Co"), 1, Co / complex}, {QStringLiteral("N"), 6, 6 * N / complex},
        {QStringLiteral("H"), 18, 18 * H / complex}, {QStringLiteral("Cl"), 3, 3 * Cl / complex}}},
      {QStringLiteral("CuSO4･5H2O"), QStringLiteral("CuSO4･5H2O"),
       {{QStringLiteral("Cu"), 1, Cu / hydrate}, {QStringLiteral("S"), 1, S / hydrate},
        {QStringLiteral("O"), 9, 9 * O / hydrate}, {QStringLiteral("H"), 10, 10 * H / hydrate}}},
  };
  Object substance = CreateObject(kIdentifier);
  for (const Case& c : cases) {
    substance.Put(QStringLiteral("Formula"), c.formula);
    const std::vector<Share> shares = CompositionOf(substance);
    ASSERT_EQ(shares.size(), c.expected.size()) << c.formula.toStdString();
    for (std::size_t i = 0; i < shares.size(); ++i) {
      EXPECT_EQ(shares[i].symbol, c.expected[i].symbol);
      EXPECT_EQ(shares[i].amount, c.expected[i].amount) << shares[i].symbol.toStdString();
      EXPECT_NEAR(shares[i].fraction, c.expected[i].fraction, 1e-12) << shares[i].symbol.toStdString();
    }
    EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString(), c.formulaAfter)
        << "the details change Formula only as Weight does";
    EXPECT_TRUE(substance.Call(kDetails, QStringLiteral("Skipped")).empty());
  }
}

TEST_F(ServerBusTest, DetailsGiveTheFormulaAsCounted) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("CuSO4･5H2O"), QStringLiteral("CuH10O9S")},
      {QStringLiteral("CH3COOH"), QStringLiteral("C2H4O2")},
      {QStringLiteral("[Co(NH3)6]Cl3"), QStringLiteral("Cl3CoH18N6")},
      {QStringLiteral("CuSO4.5H2O"), QStringLiteral("CuH2O5.5S")},
  };
  Object substance = CreateObject(kIdentifier);
  for (const auto& [formula, counted] : cases) {
    substance.Put(QStringLiteral("Formula"), formula);
    const QVariant answer = substance.CallValue(kDetails, QStringLiteral("CountedFormula"));
    EXPECT_EQ(answer.metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(answer.toString(), counted) << formula.toStdString();
  }
  EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString(), QStringLiteral("CuSO4.5H2O"));
}

TEST_F(ServerBusTest, DetailsSaySkippedCharactersAndWhere) {
  Object substance = CreateObject(kIdentifier);
  // What an input method gives for the hydrate's dot: skipped, with the 5
  // behind it.
  substance.Put(QStringLiteral("Formula"), QStringLiteral("CuSO4・5H2O"));
  const std::vector<QVariantList> skipped = substance.Call(kDetails, QStringLiteral("Skipped"));
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].value(0).metaType(), QMetaType::fromType<int>());
  EXPECT_EQ(skipped[0].value(0).toInt(), 6);
  EXPECT_EQ(skipped[0].value(1).toString(), QStringLiteral("・5"));
  EXPECT_EQ(WeightOf(substance), static_cast<float>(63.546 + 32.06 + 5 * 15.999 + 2 * 1.008));
}

// The standard uncertainty, worked out by hand: u(H) = 0.00027/√12 and
// u(O) = 0.00074/√12 from their intervals, sqrt((2 u(H))² + u(O)²) =
// 2.6445e-4 for water; Tc has no standard atomic weight.
TEST_F(ServerBusTest, DetailsGiveTheUncertaintyOfTheWeight) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("[H2O]"));
  const QVariant water = substance.CallValue(kDetails, QStringLiteral("WeightUncertainty"));
  ASSERT_EQ(water.metaType(), QMetaType::fromType<double>());
  EXPECT_NEAR(water.toDouble(), 2.6445e-4, 1e-8);
  EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString(), QStringLiteral("(H2O)"))
      << "the details change Formula only as Weight does";

  substance.Put(QStringLiteral("Formula"), QStringLiteral("NaTcO4"));
  try {
    substance.CallValue(kDetails, QStringLiteral("WeightUncertainty"));
    FAIL() << "answered an uncertainty for technetium";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::UnknownUncertainty);
    EXPECT_EQ(error.message(),
              QStringLiteral("The uncertainty of the weight is unknown: Tc has no standard atomic weight"));
  }
  EXPECT_FLOAT_EQ(WeightOf(substance), 22.98976928 + 97 + 4 * 15.999) << "the weight itself is known";
}

TEST_F(ServerBusTest, DetailsRaiseWhatWeightRaises) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("[H") + QStringLiteral("9").repeated(400) + u']');
  for (const QString& method :
       {QStringLiteral("Composition"), QStringLiteral("Skipped"), QStringLiteral("CountedFormula"),
        QStringLiteral("WeightUncertainty")}) {
    try {
      substance.CallValue(kDetails, method);
      FAIL() << method.toStdString() << " answered";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::Overflow) << error.what();
    }
  }
  EXPECT_EQ(substance.Get(QStringLiteral("Formula")).toString().front(), u'(') << "brackets rewritten, as by Weight";

}

// The exact figures: monoisotopic mass, an ion's m/z and the isotope
// pattern, from the built-in isotope table, at the same step as Composition.
TEST_F(ServerBusTest, DetailsGiveTheExactMassesIonsAndPattern) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("C6H12O6"));
  const QVariant mass = substance.CallValue(kDetails, QStringLiteral("MonoisotopicMass"));
  EXPECT_EQ(mass.metaType(), QMetaType::fromType<double>());
  EXPECT_NEAR(mass.toDouble(), 180.063388, 5e-7);
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MassToCharge"), {QStringLiteral("[M+Na]+")}).toDouble(),
              203.052609, 5e-7);
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MassToCharge"), {QStringLiteral("[M-H]-")}).toDouble(),
              179.056112, 5e-7);

  const std::vector<QVariantList> peaks = substance.Call(kDetails, QStringLiteral("IsotopePattern"), {0.1});
  ASSERT_GE(peaks.size(), 3u);
  EXPECT_NEAR(peaks[0].value(0).toDouble(), 180.063388, 5e-7);
  EXPECT_EQ(peaks[0].value(1).toDouble(), 100);
  // 13C, 2H and 17O: 6 × 1.07 / 98.93 + 12 × 0.0115 / 99.9885 + 6 × 0.038 / 99.757 %
  EXPECT_NEAR(peaks[1].value(1).toDouble(), 6.856, 0.001);
  for (const QVariantList& peak : peaks) EXPECT_GE(peak.value(1).toDouble(), 0.1);
  EXPECT_EQ(substance.Call(kDetails, QStringLiteral("IsotopePattern"), {50.0}).size(), 1u) << "a cut-off of 50 %";

  // The pattern of an ion: sodium has one isotope, so the molecule's
  // intensities, each peak moved to the ion's m/z; no ion is the molecule.
  const std::vector<QVariantList> sodiated =
      substance.Call(kDetails, QStringLiteral("IonIsotopePattern"), {QStringLiteral("[M+Na]+"), 0.1});
  ASSERT_EQ(sodiated.size(), peaks.size());
  EXPECT_NEAR(sodiated[0].value(0).toDouble(), 203.052609, 5e-7);
  for (std::size_t i = 0; i < peaks.size(); ++i)
    EXPECT_NEAR(sodiated[i].value(1).toDouble(), peaks[i].value(1).toDouble(), 1e-9) << i;
  EXPECT_EQ(substance.Call(kDetails, QStringLiteral("IonIsotopePattern"), {QString(), 0.1}), peaks);

  // The fine structure: 13C, 17O and 2H apart at M+1, of the molecule and of an ion.
  const std::vector<QVariantList> fine =
      substance.Call(kDetails, QStringLiteral("FineIsotopePattern"), {QString(), 0.1});
  ASSERT_EQ(fine.size(), 6u);
  EXPECT_NEAR(fine[1].value(0).toDouble(), 181.066743, 5e-7);
  EXPECT_NEAR(fine[2].value(0).toDouble(), 181.067605, 5e-7);
  EXPECT_NEAR(fine[3].value(0).toDouble(), 181.069665, 5e-7);
  const std::vector<QVariantList> ion =
      substance.Call(kDetails, QStringLiteral("FineIsotopePattern"), {QStringLiteral("[M+H]+"), 0.1});
  EXPECT_NEAR(ion.at(0).value(0).toDouble(), 181.070665, 5e-7);
  // At R = 10,000 they are one centroid again, the pattern's M+1; at 1,000,000 three.
  const std::vector<QVariantList> merged =
      substance.Call(kDetails, QStringLiteral("Centroids"), {QString(), 10'000.0, 0.1});
  ASSERT_EQ(merged.size(), peaks.size());
  EXPECT_NEAR(merged[1].value(0).toDouble(), peaks[1].value(0).toDouble(), 1e-6);
  EXPECT_NEAR(merged[1].value(1).toDouble(), peaks[1].value(1).toDouble(), 0.01);
  EXPECT_EQ(substance.Call(kDetails, QStringLiteral("Centroids"), {QString(), 1e6, 0.1}).size(), fine.size());
  const struct {
    QVariantList arguments;
    const char* says;
  } refusals[] = {{{QString(), 0.0, 0.1}, "Centroids: resolving_power 0 is no resolving power above 0"},
                  {{QString(), 1e4, 101.0}, "Centroids: cutoff 101 is no percentage of the largest peak, from 0 to 100"}};
  for (const auto& r : refusals) {
    try {
      substance.Call(kDetails, QStringLiteral("Centroids"), r.arguments);
      ADD_FAILURE() << r.says;
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::TypeMismatch);
      EXPECT_EQ(error.message().toStdString(), r.says);
    }
  }
  // Labels, a charge and the most abundant isotopologue: one 13C in C100
  // (100 × 1.07 / 98.93 > 1, and 99/2 of that < 1).
  substance.Put(QStringLiteral("Formula"), QStringLiteral("[13C]6H12O6"));
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MonoisotopicMass")).toDouble(), 186.083517, 5e-7);
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MolarMass")).toDouble(), 186.110129, 5e-7);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("SO4^2-"));
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MonoisotopicMass")).toDouble(), 95.952827, 5e-7);
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MassToCharge"), {QString()}).toDouble(), 47.976413, 5e-7);
  EXPECT_NEAR(substance.Call(kDetails, QStringLiteral("IsotopePattern"), {0.1}).front().value(0).toDouble(), 47.976413,
              5e-7);
  substance.Put(QStringLiteral("Formula"), QStringLiteral("C100H202"));
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MostAbundantMass"), {QString()}).toDouble(), 1404.584011,
              5e-7);
  EXPECT_NEAR(substance.CallValue(kDetails, QStringLiteral("MostAbundantMass"), {QStringLiteral("[M+2H]2+")}).toDouble(),
              (1404.584011 + 2 * 1.007825031898 - 2 * 5.48579909065e-4) / 2, 5e-7);
}

TEST_F(ServerBusTest, DetailsSayWhyThereAreNoExactFigures) {
  // A table with a row of the user's own, which the isotope table lacks.
  const QString table = gBus->Root() + QStringLiteral("/own.mdb");
  jet4::WriteDatabase(table, {{QStringLiteral("ATOMS"),
                               {{QStringLiteral("ID"), jet4::ColumnType::Long},
                                {QStringLiteral("SYMBOL"), jet4::ColumnType::Text, 3},
                                {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
                               {{1, QStringLiteral("H"), 1.008}, {2, QStringLiteral("Me"), 15.035}}}});
  StoreDatabasePath(table);
  Object substance = CreateObject(kIdentifier);
  struct Case {
    QString formula;
    QString method;
    QVariantList arguments;
    ErrorCode code;
    QString says;
  };
  const Case cases[] = {
      {QStringLiteral("MeH"), QStringLiteral("MonoisotopicMass"), {}, ErrorCode::NoIsotopes,
       QStringLiteral("The isotope table holds no Me, which the element table does")},
      {QStringLiteral("MeH"), QStringLiteral("IsotopePattern"), {0.1}, ErrorCode::NoIsotopes,
       QStringLiteral("The isotope table holds no Me")},
      {QStringLiteral("H2"), QStringLiteral("MassToCharge"), {QStringLiteral("[M+Xx]+")}, ErrorCode::NoIon,
       QStringLiteral("The adduct '[M+Xx]+' has 'Xx', which is no element symbol of the isotope table")},
      {QStringLiteral("H2"), QStringLiteral("MassToCharge"), {QStringLiteral("[M-O]-")}, ErrorCode::NoIon,
       QStringLiteral("[M-O]- takes away 1 O, and the formula holds none")},
      {QStringLiteral("H^+"), QStringLiteral("MassToCharge"), {QStringLiteral("[M+H]+")}, ErrorCode::NoIon,
       QStringLiteral("The formula is an ion already (charge ⁺): the adduct [M+H]+ makes an ion of a neutral formula")},
      {QStringLiteral("[99H]2"), QStringLiteral("MolarMass"), {}, ErrorCode::NoIsotopes,
       QStringLiteral("The isotope table holds no H of mass number 99, which the label [99H] names")},
      {QStringLiteral("H1.5"), QStringLiteral("IsotopePattern"), {0.1}, ErrorCode::NoPattern,
       QStringLiteral("A decimal amount (1.5 H) has no isotope pattern")},
      // An ion the formula cannot form, with the reason.
      {QStringLiteral("H"), QStringLiteral("MassToCharge"), {QStringLiteral("[M-H]-")}, ErrorCode::NoIon,
       QStringLiteral("[M-H]- leaves no atoms of the formula to carry the charge")},
      {QStringLiteral("Xx"), QStringLiteral("MassToCharge"), {QStringLiteral("[M+H]+")}, ErrorCode::NoIon,
       QStringLiteral("[M+H]+ is no ion of the formula: it holds no atoms")},
      // Every cut-off outside 0-100 alike, past the largest peak and
      // infinite ones too.
      {QStringLiteral("H2"), QStringLiteral("IsotopePattern"), {150.0}, ErrorCode::TypeMismatch,
       QStringLiteral("IsotopePattern: minimum_relative_intensity 150 is no percentage of the largest peak, from 0 to 100")},
      {QStringLiteral("H2"), QStringLiteral("IsotopePattern"), {std::numeric_limits<double>::infinity()},
       ErrorCode::TypeMismatch, QStringLiteral("IsotopePattern: minimum_relative_intensity inf is no percentage")},
      {QStringLiteral("H2"), QStringLiteral("IsotopePattern"), {-1.0}, ErrorCode::TypeMismatch,
       QStringLiteral("IsotopePattern: minimum_relative_intensity -1 is no percentage")},
      {QStringLiteral("H2"), QStringLiteral("IsotopePattern"), {std::numeric_limits<double>::quiet_NaN()},
       ErrorCode::TypeMismatch, QStringLiteral("IsotopePattern: minimum_relative_intensity nan is no percentage")},
      {QStringLiteral("[H") + QStringLiteral("9").repeated(400) + u']', QStringLiteral("MonoisotopicMass"), {},
       ErrorCode::Overflow, QStringLiteral("Overflow")},
  };
  for (const Case& c : cases) {
    substance.Put(QStringLiteral("Formula"), c.formula);
    try {
      if (c.method == QLatin1String("IsotopePattern")) substance.Call(kDetails, c.method, c.arguments);
      else substance.CallValue(kDetails, c.method, c.arguments);
      ADD_FAILURE() << c.method.toStdString() << " of " << c.formula.toStdString() << " answered";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), c.code) << error.what();
      EXPECT_TRUE(error.message().startsWith(c.says)) << error.what();
    }
  }
  // A call whose argument is of another type is no call of the method.
  substance.Put(QStringLiteral("Formula"), QStringLiteral("H2"));
  EXPECT_THROW(substance.Call(kDetails, QStringLiteral("IsotopePattern"), {QStringLiteral("0.1")}), Error);
}

// The examples the README gives, run as a user would.
TEST_F(ServerBusTest, TheReadmeExamplesWork) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(PELORIN_SOURCE_DIR "/docs/weigh.py"), QStringLiteral("[Co(NH3)6]Cl3")});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), QStringLiteral("(Co(NH3)6)Cl3\t267.4692\n"));
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PELORIN_SOURCE_DIR "/docs/weigh.py"),
                                                    QStringLiteral("--composition"), QStringLiteral("CuSO4・5H2O")});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
            QStringLiteral("CuSO4・5H2O\t177.617\n"
                           "Cu\t1\t35.777%\n"
                           "S\t1\t18.0501%\n"
                           "O\t5\t45.0379%\n"
                           "H\t2\t1.13503%\n"
                           "skipped at 6: '・5'\n"));
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(PELORIN_SOURCE_DIR "/docs/weigh.py"), QStringLiteral("--exact"),
                QStringLiteral("--adduct"), QStringLiteral("[M+H]+"), QStringLiteral("C6H12O6")});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).toStdString(),
            "C6H12O6\t180.156\n"
            "monoisotopic\t180.063388\n"
            "[M+H]+\t181.070665\n"
            "180.063388\t100.00\n"
            "181.066830\t6.86\n"
            "182.068006\t1.43\n");

  // Introspection needs no object of one's own: the factory, and a living
  // object's members with their ids.
  Object substance = CreateObject(kIdentifier);
  QProcess gdbus;
  gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--session"),
                                        QStringLiteral("--dest"), kIdentifier, QStringLiteral("--object-path"),
                                        substance.Path()});
  ASSERT_TRUE(gdbus.waitForFinished(30000));
  const QString xml = QString::fromUtf8(gdbus.readAllStandardOutput());
  EXPECT_TRUE(xml.contains(QStringLiteral("interface Pelorin._ChemicalSubstance"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("readwrite s Formula"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("readonly d Weight"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("0x6803002C"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("interface Pelorin.ChemicalSubstance.Details"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("Composition(out a(sdd) composition)"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("Skipped(out a(is) skipped)"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("CountedFormula(out s countedFormula)"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("WeightUncertainty(out d weightUncertainty)"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("MonoisotopicMass(out d monoisotopicMass)"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("MassToCharge(in  s adduct,"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("IsotopePattern(in  d minimum_relative_intensity,"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("IonIsotopePattern(in  s ion,"))) << xml.toStdString();
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  using namespace pelorin::fixtures;
  return pelorin::automation::testing::RunTests(
      argc, argv,
      {.privateBus = &pelorin::gBus, .identifier = kIdentifier, .executable = kChemical, .idleSeconds = "1"});
}
