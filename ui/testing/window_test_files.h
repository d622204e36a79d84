#pragma once

// What the window's tests type and bind: two small Access files, and typing
// as an input method delivers it.
#include "platform/data/jet4_writer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <utility>
#include <vector>

namespace pelorin::fixtures {

// Round weights, so that every expected text is exact.
inline std::vector<jet4::Table> RoundAtoms() {
  jet4::Table atoms{QStringLiteral("ATOMS"),
                    {{QStringLiteral("ID"), jet4::ColumnType::Long},
                     {QStringLiteral("SYMBOL"), jet4::ColumnType::Text, 3},
                     {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
                    {}};
  const std::pair<const char*, double> rows[] = {
      {"H", 1}, {"C", 12}, {"N", 14}, {"O", 16}, {"S", 32}, {"Cl", 35.5}, {"Co", 59}, {"Cu", 63.5}};
  int32_t id = 1;
  for (const auto& [symbol, weight] : rows) atoms.rows.push_back({id++, QString::fromLatin1(symbol), weight});
  return {atoms};
}

// An ATOMS that opens but has no SYMBOL column: every lookup fails in the engine.
inline std::vector<jet4::Table> AtomsWithoutSymbols() {
  return {{QStringLiteral("ATOMS"),
           {{QStringLiteral("ID"), jet4::ColumnType::Long}, {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
           {{int32_t{1}, 1.0}}}};
}

// The two, written into a folder of their own.
struct WindowTestFiles {
  QTemporaryDir dir;
  QString atoms = dir.filePath(QStringLiteral("atoms.mdb"));
  QString noSymbols = dir.filePath(QStringLiteral("no_symbols.mdb"));
  WindowTestFiles() {
    jet4::WriteDatabase(atoms, RoundAtoms());
    jet4::WriteDatabase(noSymbols, AtomsWithoutSymbols());
  }
};

// QTest::keyClicks takes Latin-1 only; "･" and other characters beyond it
// arrive as a key press carrying the text, as an input method delivers them.
inline void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
      QApplication::sendEvent(widget, &release);
    }
  }
}

inline void ProcessDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace pelorin::fixtures
