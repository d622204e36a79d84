#include "calc/equation_balance.h"

#include "platform/core/error.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pelorin {

namespace {

[[noreturn]] void Refuse(const QString& message) { throw Error(ErrorCode::BadEquation, message); }

[[noreturn]] void TooLarge() { Refuse(QStringLiteral("The equation's coefficients grow past 64 bits")); }

int64_t Checked(__int128 value) {
  if (value > INT64_MAX || value < -INT64_MAX) TooLarge();
  return int64_t(value);
}

// An exact fraction, kept in lowest terms with a positive denominator.
struct Fraction {
  int64_t num = 0, den = 1;

  static Fraction Of(__int128 num, __int128 den) {
    if (den < 0) num = -num, den = -den;
    __int128 a = num < 0 ? -num : num, b = den;
    while (b != 0) a %= b, std::swap(a, b);
    if (a > 1) num /= a, den /= a;
    return {Checked(num), Checked(den)};
  }
  Fraction operator-(const Fraction& o) const {
    return Of(__int128(num) * o.den - __int128(o.num) * den, __int128(den) * o.den);
  }
  Fraction operator*(const Fraction& o) const { return Of(__int128(num) * o.num, __int128(den) * o.den); }
  Fraction operator/(const Fraction& o) const { return Of(__int128(num) * o.den, __int128(den) * o.num); }
  bool zero() const { return num == 0; }
};

// An amount as the fraction it was written as: 2 from 2, 11/2 from 5.5.
// Amounts come from decimal text, so a power of ten up to 10^9 makes them
// whole.
Fraction AmountFraction(double amount, const QString& symbol, const QString& species) {
  double scale = 1;
  for (int digits = 0; digits <= 9; ++digits, scale *= 10) {
    const double scaled = amount * scale;
    // Whole within the rounding of the text's double, never within a
    // digit the text has: 47.340000004 is not 47.34.
    if (std::abs(scaled) < 9e15 && std::abs(scaled - std::round(scaled)) <= 1e-12 * std::max(1.0, std::abs(scaled)))
      return Fraction::Of(__int128(std::llround(scaled)), __int128(std::llround(scale)));
  }
  Refuse(QStringLiteral("%1 has %2 of %3, which is no decimal of up to nine places")
             .arg(species, QString::number(amount, 'g', 17), symbol));
}

// The basis of the null space of `rows` (each of `columns` entries), from its
// reduced row echelon form: one vector per free column.
std::vector<std::vector<Fraction>> NullSpace(std::vector<std::vector<Fraction>> rows, size_t columns) {
  std::vector<size_t> pivots;
  size_t rank = 0;
  for (size_t column = 0; column < columns && rank < rows.size(); ++column) {
    size_t pivot = rank;
    while (pivot < rows.size() && rows[pivot][column].zero()) ++pivot;
    if (pivot == rows.size()) continue;
    std::swap(rows[rank], rows[pivot]);
    const Fraction lead = rows[rank][column];
    for (Fraction& entry : rows[rank]) entry = entry / lead;
    for (size_t other = 0; other < rows.size(); ++other) {
      if (other == rank || rows[other][column].zero()) continue;
      const Fraction factor = rows[other][column];
      for (size_t c = 0; c < columns; ++c) rows[other][c] = rows[other][c] - factor * rows[rank][c];
    }
    pivots.push_back(column);
    ++rank;
  }
  std::vector<std::vector<Fraction>> basis;
  for (size_t free = 0; free < columns; ++free) {
    if (std::find(pivots.begin(), pivots.end(), free) != pivots.end()) continue;
    std::vector<Fraction> vector(columns);
    vector[free] = {1, 1};
    for (size_t r = 0; r < pivots.size(); ++r) vector[pivots[r]] = Fraction{0, 1} - rows[r][free];
    basis.push_back(std::move(vector));
  }
  return basis;
}

}  // namespace

std::vector<int64_t> BalanceEquation(const ChemicalEquation& equation,
                                     const std::vector<SpeciesComposition>& compositions) {
  std::vector<const EquationSpecies*> species;
  for (const auto& s : equation.reactants) species.push_back(&s);
  for (const auto& s : equation.products) species.push_back(&s);
  if (compositions.size() != species.size())
    Refuse(QStringLiteral("%1 compositions for %2 species").arg(compositions.size()).arg(species.size()));
  const size_t reactants = equation.reactants.size();

  // One row per element in order of first appearance, and one for the
  // charge where any species holds one.
  std::vector<QString> symbols;
  std::vector<std::vector<Fraction>> rows;
  bool charged = false;
  for (size_t s = 0; s < species.size(); ++s) {
    bool anyAtom = false;
    for (const auto& [symbol, amount] : compositions[s]) {
      if (amount == 0) continue;
      anyAtom = true;
      auto found = std::find(symbols.begin(), symbols.end(), symbol);
      if (found == symbols.end()) {
        symbols.push_back(symbol);
        rows.emplace_back(species.size());
        found = symbols.end() - 1;
      }
      const Fraction value = AmountFraction(amount, symbol, species[s]->text);
      Fraction& entry = rows[size_t(found - symbols.begin())][s];
      entry = Fraction::Of(__int128(entry.num) * value.den + __int128(value.num) * entry.den,
                           __int128(entry.den) * value.den);
    }
    if (!anyAtom && species[s]->charge == 0)
      Refuse(QStringLiteral("%1 holds no atom of the element table and no charge").arg(species[s]->text));
    charged = charged || species[s]->charge != 0;
  }
  for (size_t e = 0; e < symbols.size(); ++e) {
    bool left = false, right = false;
    for (size_t s = 0; s < species.size(); ++s)
      if (!rows[e][s].zero()) (s < reactants ? left : right) = true;
    if (!left || !right)
      Refuse(QStringLiteral("%1 appears only among the %2, so the equation cannot be balanced")
                 .arg(symbols[e], left ? QStringLiteral("reactants") : QStringLiteral("products")));
  }
  if (charged) {
    rows.emplace_back(species.size());
    for (size_t s = 0; s < species.size(); ++s) rows.back()[s] = {species[s]->charge, 1};
  }
  // Products count against reactants: A·x = 0 with their columns negated.
  for (auto& row : rows)
    for (size_t s = reactants; s < species.size(); ++s) row[s] = Fraction{0, 1} - row[s];

  const auto basis = NullSpace(rows, species.size());
  if (basis.empty())
    Refuse(charged ? QStringLiteral("No coefficients balance both the atoms and the charge")
                   : QStringLiteral("No coefficients balance the atoms"));
  if (basis.size() > 1)
    Refuse(QStringLiteral("The equation balances in %1 independent ways; it holds more than one reaction")
               .arg(basis.size()));

  // Whole coefficients: times the denominators' least common multiple,
  // over the numerators' greatest common divisor.
  const std::vector<Fraction>& vector = basis[0];
  int64_t multiple = 1;
  for (const Fraction& f : vector) multiple = Checked(__int128(multiple / std::gcd(multiple, f.den)) * f.den);
  std::vector<int64_t> coefficients;
  int64_t divisor = 0;
  for (const Fraction& f : vector) {
    coefficients.push_back(Checked(__int128(f.num) * (multiple / f.den)));
    divisor = std::gcd(divisor, coefficients.back());
  }
  const int64_t sign = coefficients[0] < 0 ? -1 : 1;
  for (auto& c : coefficients) c = c / divisor * sign;
  // Coefficients past this are no chemistry, but decimal amounts written
  // with too many digits, and a check in doubles could no longer confirm them.
  constexpr int64_t kLargestCoefficient = 1'000'000'000;
  for (const int64_t c : coefficients)
    if (c > kLargestCoefficient || c < -kLargestCoefficient)
      Refuse(QStringLiteral("The equation balances only with coefficients past 1,000,000,000: "
                            "its decimal amounts hold too many digits"));
  for (size_t s = 0; s < species.size(); ++s) {
    if (coefficients[s] == 0)
      Refuse(QStringLiteral("%1 takes no part: the equation balances only without it").arg(species[s]->text));
  }
  for (size_t s = 0; s < species.size(); ++s) {
    if (coefficients[s] < 0)
      Refuse(QStringLiteral("%1 would have to be on the other side").arg(species[s]->text));
  }
  return coefficients;
}

QString BalancedEquationText(const ChemicalEquation& equation, const std::vector<int64_t>& coefficients) {
  size_t next = 0;
  const auto side = [&](const std::vector<EquationSpecies>& species) {
    QStringList terms;
    for (const auto& s : species) {
      const int64_t c = next < coefficients.size() ? coefficients[next] : 1;
      ++next;
      terms << (c == 1 ? s.text : QStringLiteral("%1 %2").arg(c).arg(s.text));
    }
    return terms.join(QStringLiteral(" + "));
  };
  const QString left = side(equation.reactants);
  return QStringLiteral("%1 %2 %3").arg(left, equation.arrow, side(equation.products));
}

}  // namespace pelorin
