#include "calc/equation_balance.h"

#include "platform/core/error.h"

#include <QRegularExpression>

namespace pelorin {

namespace {

[[noreturn]] void Refuse(const QString& message) { throw Error(ErrorCode::BadEquation, message); }

// The digit a superscript stands for, or -1: ² for 2 in Fe²⁺.
int SuperscriptDigit(QChar c) {
  switch (c.unicode()) {
    case 0x2070: return 0;
    case 0x00B9: return 1;
    case 0x00B2: return 2;
    case 0x00B3: return 3;
    default: return c.unicode() >= 0x2074 && c.unicode() <= 0x2079 ? c.unicode() - 0x2070 : -1;
  }
}

constexpr char16_t kSuperPlus = 0x207A, kSuperMinus = 0x207B;

// A charge as written behind "^": "2+", "+", "3-", "+2", "--".
int ChargeBehindCaret(QStringView charge, QStringView species) {
  static const QRegularExpression form(QStringLiteral("^(?:([0-9]{1,2})([+-])|([+-])([0-9]{1,2})|(\\++|-+))$"));
  const QRegularExpressionMatch match = form.match(charge.toString());
  if (!match.hasMatch())
    Refuse(QStringLiteral("\"%1\" has a charge \"^%2\" that is not a number and a sign").arg(species, charge));
  if (match.hasCaptured(5)) return (match.captured(5)[0] == u'+' ? 1 : -1) * int(match.capturedLength(5));
  const bool numberFirst = match.hasCaptured(1);
  const int size = match.captured(numberFirst ? 1 : 4).toInt();
  const int sign = match.captured(numberFirst ? 2 : 3) == u"+" ? 1 : -1;
  if (size == 0) Refuse(QStringLiteral("\"%1\" has a charge \"^%2\" of 0").arg(species, charge));
  return sign * size;
}

// "(aq)" of "NaCl(aq)": a state, which is not weighed. In lower case only,
// so that a group such as (S) stays a group.
qsizetype StateLength(QStringView species) {
  for (const char* state : {"(aq)", "(s)", "(l)", "(g)"})
    if (species.endsWith(QLatin1String(state))) return qsizetype(qstrlen(state));
  return 0;
}

// One species of a side, `side` being how a message names that side.
EquationSpecies ReadSpecies(QStringView typed, const QString& side) {
  QStringView text = typed.trimmed();
  // A coefficient in front, which the balancing works out anew: "2 H2", "2H2".
  qsizetype digits = 0;
  while (digits < text.size() && ((text[digits].isDigit() && text[digits].unicode() < 128) || text[digits] == u'.'))
    ++digits;
  if (digits > 0 && digits < text.size()) text = text.mid(digits).trimmed();
  if (text.isEmpty()) Refuse(QStringLiteral("The %1 hold an empty species").arg(side));

  EquationSpecies species;
  species.text = text.toString();
  QStringView formula = text.chopped(StateLength(text)).trimmed();
  // A charge: "Fe^3+", or superscripts "Fe³⁺", or a bare sign "Na+", "Cl-".
  if (const qsizetype caret = formula.indexOf(u'^'); caret >= 0) {
    species.charge = ChargeBehindCaret(formula.mid(caret + 1), text);
    formula = formula.left(caret);
  } else if (formula.endsWith(QChar(kSuperPlus)) || formula.endsWith(QChar(kSuperMinus))) {
    const int sign = formula.endsWith(QChar(kSuperPlus)) ? 1 : -1;
    formula.chop(1);
    int size = 0, place = 1;
    while (!formula.isEmpty() && SuperscriptDigit(formula.back()) >= 0) {
      size += SuperscriptDigit(formula.back()) * place;
      place *= 10;
      formula.chop(1);
    }
    species.charge = sign * (place == 1 ? 1 : size);
  } else if (formula.endsWith(u'+') || formula.endsWith(u'-')) {
    const int sign = formula.endsWith(u'+') ? 1 : -1;
    formula.chop(1);
    if (!formula.isEmpty() && formula.back().isDigit())
      Refuse(QStringLiteral("\"%1\" could be a count or a charge: write the charge behind \"^\" (%2^%3)")
                 .arg(text, formula.chopped(1), QString(formula.back()) + (sign > 0 ? u'+' : u'-')));
    species.charge = sign;
  }
  formula = formula.trimmed();
  species.formula = formula.toString();
  species.electron = formula == u"e" && species.charge == -1;
  if (species.electron) species.formula.clear();
  else if (formula.isEmpty()) Refuse(QStringLiteral("\"%1\" has no formula").arg(text));
  return species;
}

// The species of one side. Where a " + " with blanks around it joins them,
// only such a one does, so that a bare charge stays on its species
// ("Na+ + Cl-"); otherwise every "+" outside a charge behind "^" does
// ("H2+O2") but one at the end of the side ("Fe3+ = Fe"), which is a charge.
std::vector<EquationSpecies> ReadSide(QStringView side, const char* name) {
  if (side.trimmed().isEmpty()) Refuse(QStringLiteral("The equation has no %1").arg(QLatin1String(name)));
  const auto spaced = [&](qsizetype at) {
    return at > 0 && at + 1 < side.size() && side[at - 1].isSpace() && side[at + 1].isSpace();
  };
  bool anySpaced = false;
  for (qsizetype at = 0; at < side.size(); ++at) anySpaced = anySpaced || (side[at] == u'+' && spaced(at));
  std::vector<EquationSpecies> species;
  qsizetype start = 0;
  bool inCharge = false;
  for (qsizetype at = 0; at <= side.size(); ++at) {
    const bool end = at == side.size();
    if (!end && side[at] == u'^') inCharge = true;
    else if (!end && side[at].isSpace()) inCharge = false;
    const bool joins = !end && side[at] == u'+' &&
                       (anySpaced ? spaced(at) : !inCharge && !side.mid(at + 1).trimmed().isEmpty());
    if (end || joins) {
      species.push_back(ReadSpecies(side.mid(start, at - start),
                                    QStringLiteral("%1 \"%2\"").arg(QLatin1String(name), side.trimmed())));
      start = at + 1;
    }
  }
  return species;
}

}  // namespace

ChemicalEquation ReadEquation(QStringView text) {
  struct Arrow {
    qsizetype at, length;
  };
  std::vector<Arrow> arrows;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (text[at] == u'=' || text[at] == QChar(0x2192)) arrows.push_back({at, 1});
    else if (text.mid(at).startsWith(u"->")) arrows.push_back({at++, 2});
  }
  if (arrows.empty()) Refuse(QStringLiteral("The equation has no \"=\" or \"→\" between its sides"));
  if (arrows.size() > 1) Refuse(QStringLiteral("The equation has %1 arrows; it needs one").arg(arrows.size()));
  ChemicalEquation equation;
  equation.arrow = text[arrows[0].at] == u'=' ? QStringLiteral("=") : QStringLiteral("→");
  equation.reactants = ReadSide(text.left(arrows[0].at), "reactants");
  equation.products = ReadSide(text.mid(arrows[0].at + arrows[0].length), "products");
  return equation;
}

}  // namespace pelorin
