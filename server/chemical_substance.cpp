#include "server/chemical_substance.h"

#include "server/substance_method.h"

#include "calc/weighing.h"
#include "elements/database_location.h"
#include "platform/core/error.h"
#include "server/finder_methods.h"
#include "ui/frm_chemical.h"
#include "ui/window_slot.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace pelorin {

namespace {

// Member ids of the dispatch interface: clients call by them, so they never change.
constexpr uint32_t kNameId = 0x4003001C;
constexpr uint32_t kFormulaId = 0x40030024;
constexpr uint32_t kWeightId = 0x6803002C;

// The nearest single, or Overflow where there is none.
float NarrowToSingle(double weight) {
  const float narrowed = static_cast<float>(weight);
  if (std::isinf(narrowed))
    throw Error(ErrorCode::Overflow,
                QStringLiteral("Overflow: the weight %1 lies beyond the range of a single")
                    .arg(weight, 0, 'g', 17));
  return narrowed;
}

// Saves of the remembered path by the final releases of this process.
long long g_saves = 0;

// While ReleaseTogether runs: the path the last final release would have
// stored, if any.
std::optional<QString>* g_gathered = nullptr;

void SavePath(const QString& path) {
  SaveDataBaseFileName(path);
  ++g_saves;
}

}  // namespace

namespace {

using automation::AnswerShape;
using automation::FieldType;
using Rows = std::vector<QVariantList>;

WeighingRequest Asking(bool WeighingRequest::*figure) {
  WeighingRequest request;
  request.*figure = true;
  return request;
}

WeighingRequest AskingMass(const QString& ion, MassKind kind = MassKind::Monoisotopic) {
  WeighingRequest request;
  request.mass = kind;
  request.ion = ion;
  return request;
}

// The pattern of the ion `ion` (empty: the molecule), refusing any cut-off
// but a percentage by the name the method gives it.
Rows PatternRows(ChemicalSubstance& substance, const QString& ion, double cutoff, QStringView what,
                 PatternKind kind = PatternKind::Unit, double resolvingPower = 0) {
  WeighingRequest request;
  request.pattern = kind;
  request.ion = ion;
  request.cutoff = cutoff;
  request.resolvingPower = resolvingPower;
  const Weighing weighing = substance.Details(request);
  if (!weighing.pattern && weighing.pattern.failure->error.code() == ErrorCode::TypeMismatch) CheckCutOff(cutoff, what);
  Rows rows;
  for (const IsotopePeak& peak : *weighing.pattern) rows.push_back({peak.mass, peak.intensity});
  return rows;
}

const std::vector<SubstanceMethod>& DetailsMethods() {
  static const std::vector<SubstanceMethod> methods = {
      {{QStringLiteral("Composition"),
        {{QStringLiteral("symbol"), FieldType::Text},
         {QStringLiteral("amount"), FieldType::Double},
         {QStringLiteral("massFraction"), FieldType::Double}},
        0x60040001},
       [](ChemicalSubstance& substance, const QVariantList&) {
         const Weighing weighing = substance.Details(Asking(&WeighingRequest::composition));
         Rows rows;
         for (const ElementAmount& element : weighing.composition)
           rows.push_back({element.symbol, element.amount, weighing.MassFraction(element)});
         return rows;
       }},
      {{QStringLiteral("Skipped"),
        {{QStringLiteral("position"), FieldType::Int32}, {QStringLiteral("text"), FieldType::Text}},
        0x60040002},
       [](ChemicalSubstance& substance, const QVariantList&) {
         Rows rows;
         for (const SkippedRun& run : substance.Details(Asking(&WeighingRequest::skipped)).skipped)
           rows.push_back({run.position, run.text});
         return rows;
       }},
      {{QStringLiteral("CountedFormula"), {{QStringLiteral("formula"), FieldType::Text}}, 0x60040003,
        AnswerShape::Value},
       [](ChemicalSubstance& substance, const QVariantList&) {
         return Rows{{substance.Details(Asking(&WeighingRequest::counted)).counted}};
       }},
      {{QStringLiteral("WeightUncertainty"), {{QStringLiteral("standardUncertainty"), FieldType::Double}}, 0x60040004,
        AnswerShape::Value},
       [](ChemicalSubstance& substance, const QVariantList&) {
         // An error rather than NaN for an unknown uncertainty: NaN would
         // pass for a number through a client's arithmetic, and an error
         // says why.
         const WeightUncertainty uncertainty = *substance.Details(Asking(&WeighingRequest::uncertainty)).uncertainty;
         if (!uncertainty.standard)
           throw Error(ErrorCode::UnknownUncertainty,
                       QStringLiteral("The uncertainty of the weight is unknown: %1").arg(uncertainty.Reason()));
         return Rows{{*uncertainty.standard}};
       }},
      {{QStringLiteral("MonoisotopicMass"), {{QStringLiteral("mass"), FieldType::Double}}, 0x60040010,
        AnswerShape::Value},
       [](ChemicalSubstance& substance, const QVariantList&) {
         return Rows{{*substance.Details(AskingMass(QString())).mass}};
       }},
      {{QStringLiteral("MassToCharge"), {{QStringLiteral("massToCharge"), FieldType::Double}}, 0x60040011,
        AnswerShape::Value, {{QStringLiteral("adduct"), FieldType::Text}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         // The ion's monoisotopic peak; the molecule's mass is MonoisotopicMass.
         const QString ion = arguments.value(0).toString();
         const Weighing weighing = substance.Details(AskingMass(ion));
         // A charged formula is its own ion (SO4^2-); else no ion is no
         // ion here, raised once the molecule's own mass stands.
         if (ion.isEmpty() && weighing.chemist && weighing.chemist->charge != 0)
           return Rows{{*weighing.mass / std::abs(weighing.chemist->charge)}};
         if (ion.isEmpty()) {
           (void)*weighing.mass;
           ParseAdduct(ion);
         }
         return Rows{{*weighing.mass}};
       }},
      {{QStringLiteral("IsotopePattern"),
        {{QStringLiteral("mass"), FieldType::Double}, {QStringLiteral("intensity"), FieldType::Double}},
        0x60040012,
        AnswerShape::Rows,
        {{QStringLiteral("minimum_relative_intensity"), FieldType::Double}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         return PatternRows(substance, QString(), arguments.value(0).toDouble(),
                            u"IsotopePattern: minimum_relative_intensity");
       }},
      {{QStringLiteral("IonIsotopePattern"),
        {{QStringLiteral("mass"), FieldType::Double}, {QStringLiteral("intensity"), FieldType::Double}},
        0x60040013,
        AnswerShape::Rows,
        {{QStringLiteral("ion"), FieldType::Text}, {QStringLiteral("cutoff"), FieldType::Double}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         return PatternRows(substance, arguments.value(0).toString(), arguments.value(1).toDouble(),
                            u"IonIsotopePattern: cutoff");
       }},
      {{QStringLiteral("FineIsotopePattern"),
        {{QStringLiteral("mass"), FieldType::Double}, {QStringLiteral("intensity"), FieldType::Double}},
        0x60040018,
        AnswerShape::Rows,
        {{QStringLiteral("ion"), FieldType::Text}, {QStringLiteral("cutoff"), FieldType::Double}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         return PatternRows(substance, arguments.value(0).toString(), arguments.value(1).toDouble(),
                            u"FineIsotopePattern: cutoff", PatternKind::Fine);
       }},
      {{QStringLiteral("Centroids"),
        {{QStringLiteral("mass"), FieldType::Double}, {QStringLiteral("intensity"), FieldType::Double}},
        0x60040019,
        AnswerShape::Rows,
        {{QStringLiteral("ion"), FieldType::Text},
         {QStringLiteral("resolving_power"), FieldType::Double},
         {QStringLiteral("cutoff"), FieldType::Double}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         const double resolvingPower = arguments.value(1).toDouble();
         CheckResolvingPower(resolvingPower, u"Centroids: resolving_power");
         return PatternRows(substance, arguments.value(0).toString(), arguments.value(2).toDouble(),
                            u"Centroids: cutoff", PatternKind::Fine, resolvingPower);
       }},
      {{QStringLiteral("MostAbundantMass"), {{QStringLiteral("mass"), FieldType::Double}}, 0x60040014,
        AnswerShape::Value, {{QStringLiteral("ion"), FieldType::Text}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         // Of the most abundant isotopologue: the molecule's mass, or the ion's m/z.
         return Rows{{*substance.Details(AskingMass(arguments.value(0).toString(), MassKind::MostAbundant)).mass}};
       }},
      {{QStringLiteral("MolarMass"), {{QStringLiteral("mass"), FieldType::Double}}, 0x60040015,
        AnswerShape::Value},
       [](ChemicalSubstance& substance, const QVariantList&) {
         return Rows{{*substance.Details(AskingMass(QString(), MassKind::Molar)).mass}};
       }},
  };
  return methods;
}

}  // namespace

const automation::ClassDescription& ChemicalSubstanceClass() {
  static const automation::ClassDescription description = [] {
    automation::ClassDescription d;
    d.programmaticIdentifier = QStringLiteral("Pelorin.ChemicalSubstance");
    d.libraryName = QStringLiteral("Pelorin");
    d.versionMajor = 1;
    d.versionMinor = 0;
    d.helpString = QStringLiteral("Velmora 1.0");
    d.helpFile = QStringLiteral("Chemical.hlp");
    d.helpContext = 0;
    d.interfaceName = QStringLiteral("_ChemicalSubstance");
    d.className = QStringLiteral("ChemicalSubstance");
    using automation::MemberAccess;
    using automation::MemberType;
    d.members = {
        {QStringLiteral("Name"), MemberAccess::ReadWrite, MemberType::Text, kNameId},
        {QStringLiteral("Formula"), MemberAccess::ReadWrite, MemberType::Text, kFormulaId},
        {QStringLiteral("Weight"), MemberAccess::ReadOnly, MemberType::Single, kWeightId},
    };
    automation::MethodInterface details{QStringLiteral("ChemicalSubstance.Details"), {}};
    for (const SubstanceMethod& method : DetailsMethods()) details.methods.push_back(method.description);
    automation::MethodInterface bench{QStringLiteral("ChemicalSubstance.Bench"), {}};
    for (const SubstanceMethod& method : BenchMethods()) bench.methods.push_back(method.description);
    d.methodInterfaces = {details, FinderInterface(), bench};
    return d;
  }();
  return description;
}

ChemicalSubstance::ChemicalSubstance(WindowSlot& window, const TellBadFile& badFile, const TellNotAsked& notAsked)
    : window_(window),
      // Every lookup goes through the window, which loads it (hidden, with
      // nothing bound) when another object's release has unloaded it.
      table_([&window]() -> DataControl& { return window.Window().elementView(); }) {
  LoadWindow(badFile, notAsked);
}

void ChemicalSubstance::LoadWindow(const TellBadFile& badFile, const TellNotAsked& notAsked) {
  window_.Load();
  FrmChemical& form = window_.Window();
  LocateDataBaseFile(DataBaseFileName, form.elementView(), form.commonDialog(),
                     [this] { window_.Unload(); }, badFile, notAsked);
}

void ChemicalSubstance::ChooseDataBaseFile(const TellBadFile& badFile) {
  FrmChemical& form = window_.Window();
  const std::optional<QString> chosen = pelorin::ChooseDataBaseFile(form.elementView(), form.commonDialog(), badFile);
  if (!chosen) return;
  DataBaseFileName = *chosen;
  SavePath(DataBaseFileName);
  // What is stored now is this object's own choice.
  NoteStoredPath();
}

void ChemicalSubstance::NoteStoredPath() {
  savesAtRead_ = g_saves;
  storedAtRead_ = StoredDataBaseFileName();
}

float ChemicalSubstance::Weight() { return NarrowToSingle(Details({}).weight); }

namespace {

// Whether `formula` is `written` with its brackets rewritten to
// parentheses, as a weighing leaves it.
bool IsRewrittenFrom(QStringView formula, QStringView written) {
  if (formula.size() != written.size()) return false;
  for (qsizetype i = 0; i < formula.size(); ++i) {
    const char16_t w = written[i].unicode();
    const char16_t rewritten = w == u'[' || w == u'{' ? u'(' : w == u']' || w == u'}' ? u')' : w;
    if (formula[i].unicode() != rewritten) return false;
  }
  return true;
}

}  // namespace

Weighing ChemicalSubstance::Details(const WeighingRequest& request) {
  // Formula itself, as Weight weighs it: the same rewrite of its brackets
  // and nothing more. The exact figures read labels ([13C]) in Formula as
  // the client put it, which an earlier weighing's rewrite leaves groups.
  if (!IsRewrittenFrom(Formula, written_)) written_ = Formula;
  const QString written = written_;
  Weighing weighing = Weigh(Formula, written, table_, request);
  NarrowToSingle(weighing.weight);
  return weighing;
}

std::vector<QVariantList> ChemicalSubstance::CallMethod(const automation::MethodDescription& method,
                                                        const QVariantList& arguments) {
  for (const auto* table : {&DetailsMethods(), &BenchMethods()})
    for (const SubstanceMethod& row : *table)
      if (row.description.id == method.id) return row.answer(*this, arguments);
  if (std::optional<std::vector<QVariantList>> rows = CallFinderMethod(method, arguments, table_)) return *rows;
  return Dispatch::CallMethod(method, arguments);
}

QVariant ChemicalSubstance::GetProperty(const automation::MemberDescription& member) {
  switch (member.id) {
    case kNameId: return Name;
    case kFormulaId: return Formula;
    case kWeightId: return Weight();
  }
  throw Error(ErrorCode::UnknownMember, QStringLiteral("ChemicalSubstance has no member %1").arg(member.name));
}

void ChemicalSubstance::PutProperty(const automation::MemberDescription& member, const QVariant& value) {
  switch (member.id) {
    case kNameId: Name = value.toString(); return;
    case kFormulaId: written_ = Formula = value.toString(); return;
  }
  throw Error(ErrorCode::ReadOnly, QStringLiteral("ChemicalSubstance.%1 is read-only").arg(member.name));
}

void ChemicalSubstance::FinalRelease() {
  if (!window_.IsInUse()) window_.Unload();
  if (keepNewerStoredPath_ && (g_saves != savesAtRead_ || StoredDataBaseFileName() != storedAtRead_)) return;
  if (g_gathered) {
    *g_gathered = DataBaseFileName;
    return;
  }
  SavePath(DataBaseFileName);
}

void ChemicalSubstance::ReleaseTogether(const std::function<void()>& releaseAll) {
  std::optional<QString> last;
  struct Gathering {
    explicit Gathering(std::optional<QString>* into) { g_gathered = into; }
    ~Gathering() { g_gathered = nullptr; }
  };
  {
    const Gathering gathering(&last);
    releaseAll();
  }
  if (last) SavePath(*last);
}

}  // namespace pelorin
