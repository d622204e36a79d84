#include "server/chemical_substance.h"

#include "calc/counted_formula.h"
#include "calc/formula_weight.h"
#include "calc/isotope_pattern.h"
#include "calc/weight_uncertainty.h"
#include "elements/database_location.h"
#include "platform/core/error.h"
#include "ui/frm_chemical.h"
#include "ui/window_slot.h"

#include <cmath>
#include <optional>

namespace pelorin {

namespace {

// Member ids of the dispatch interface, as the type library gives them.
constexpr uint32_t kNameId = 0x4003001C;
constexpr uint32_t kFormulaId = 0x40030024;
constexpr uint32_t kWeightId = 0x6803002C;
// Ids of the details interface, which no type library gives.
constexpr uint32_t kCompositionId = 0x60040001;
constexpr uint32_t kSkippedId = 0x60040002;
constexpr uint32_t kCountedFormulaId = 0x60040003;
constexpr uint32_t kWeightUncertaintyId = 0x60040004;
constexpr uint32_t kMonoisotopicMassId = 0x60040010;
constexpr uint32_t kMassToChargeId = 0x60040011;
constexpr uint32_t kIsotopePatternId = 0x60040012;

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
    using automation::FieldType;
    d.methodInterfaces = {
        {QStringLiteral("ChemicalSubstance.Details"),
         {{QStringLiteral("Composition"),
           {{QStringLiteral("symbol"), FieldType::Text},
            {QStringLiteral("amount"), FieldType::Double},
            {QStringLiteral("massFraction"), FieldType::Double}},
           kCompositionId},
          {QStringLiteral("Skipped"),
           {{QStringLiteral("position"), FieldType::Int32}, {QStringLiteral("text"), FieldType::Text}},
           kSkippedId},
          {QStringLiteral("CountedFormula"),
           {{QStringLiteral("formula"), FieldType::Text}},
           kCountedFormulaId,
           automation::AnswerShape::Value},
          {QStringLiteral("WeightUncertainty"),
           {{QStringLiteral("standardUncertainty"), FieldType::Double}},
           kWeightUncertaintyId,
           automation::AnswerShape::Value},
          {QStringLiteral("MonoisotopicMass"),
           {{QStringLiteral("mass"), FieldType::Double}},
           kMonoisotopicMassId,
           automation::AnswerShape::Value},
          {QStringLiteral("MassToCharge"),
           {{QStringLiteral("massToCharge"), FieldType::Double}},
           kMassToChargeId,
           automation::AnswerShape::Value,
           {{QStringLiteral("adduct"), FieldType::Text}}},
          {QStringLiteral("IsotopePattern"),
           {{QStringLiteral("mass"), FieldType::Double}, {QStringLiteral("intensity"), FieldType::Double}},
           kIsotopePatternId,
           automation::AnswerShape::Rows,
           {{QStringLiteral("minimum_relative_intensity"), FieldType::Double}}}}},
    };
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

float ChemicalSubstance::Weight() { return NarrowToSingle(FormulaWeight(Formula, table_)); }

FormulaDetails ChemicalSubstance::Details() {
  // Formula itself, as Weight weighs it: the same rewrite of its brackets
  // and nothing more.
  FormulaDetails details = FormulaWeightDetails(Formula, table_);
  NarrowToSingle(details.weight);
  return details;
}

std::vector<QVariantList> ChemicalSubstance::CallMethod(const automation::MethodDescription& method,
                                                        const QVariantList& arguments) {
  std::vector<QVariantList> rows;
  switch (method.id) {
    case kCompositionId: {
      const FormulaDetails details = Details();
      for (const ElementAmount& element : details.composition)
        rows.push_back({element.symbol, element.amount, details.MassFraction(element)});
      return rows;
    }
    case kSkippedId:
      for (const SkippedRun& run : Details().skipped) rows.push_back({run.position, run.text});
      return rows;
    case kCountedFormulaId: return {{CountedFormula(Details())}};
    case kWeightUncertaintyId: {
      // An error rather than NaN for an unknown uncertainty: NaN would pass
      // for a number through a client's arithmetic, and an error says why.
      const WeightUncertainty uncertainty = FormulaWeightUncertainty(Details());
      if (!uncertainty.standard)
        throw Error(ErrorCode::UnknownUncertainty,
                    QStringLiteral("The uncertainty of the weight is unknown: %1").arg(uncertainty.Reason()));
      return {{*uncertainty.standard}};
    }
    case kMonoisotopicMassId:
      return {{MonoisotopicMass(MatchIsotopes(Details().composition))}};
    case kMassToChargeId: {
      const IsotopeFormula formula = MatchIsotopes(Details().composition);
      return {{MonoisotopicMassToCharge(formula, ParseAdduct(arguments.value(0).toString()))}};
    }
    case kIsotopePatternId: {
      const double minimum = arguments.value(0).toDouble();
      const IsotopeFormula formula = MatchIsotopes(Details().composition);
      if (!(minimum >= 0))
        throw Error(ErrorCode::TypeMismatch,
                    QStringLiteral("IsotopePattern: minimum_relative_intensity %1 is no percentage").arg(minimum));
      for (const IsotopePeak& peak : IsotopePattern(formula, minimum)) rows.push_back({peak.mass, peak.intensity});
      return rows;
    }
  }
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
    case kFormulaId: Formula = value.toString(); return;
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
