#include "ui/dilution_panel.h"

#include "calc/weighing.h"
#include "ui/bench_texts.h"
#include "ui/quantity_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace pelorin {

namespace {

struct Field {
  const char* caption;
  const char* example;
  const char* name;
  bool volume;
};

constexpr Field kFields[4] = {
    {"C1 (元の濃度)", "1 M", "txtDiluteC1", false},
    {"V1 (元の体積)", "10 mL", "txtDiluteV1", true},
    {"C2 (薄めた濃度)", "0.1 M", "txtDiluteC2", false},
    {"V2 (薄めた体積)", "100 mL", "txtDiluteV2", true},
};

}  // namespace

DilutionPanel::DilutionPanel(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  for (int i = 0; i < 4; ++i) {
    fields_[i] = AddQuantityField(grid, i / 2, (i % 2) * 2, kFields[i].caption, kFields[i].example, kFields[i].name);
    connect(fields_[i], &QLineEdit::textChanged, this, [this] { Update(); });
  }
  answer_ = new QLabel(this);
  answer_->setObjectName(QStringLiteral("lblDilution"));
  answer_->setAccessibleName(QStringLiteral("希釈の答え"));
  answer_->setTextFormat(Qt::PlainText);
  answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  answer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(answer_, 2, 0, 1, 4);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  answer_->setText(QStringLiteral("4 つのうち 3 つを入れてください"));
}

void DilutionPanel::Update() {
  const auto say = [this](const QString& text, const QString& why = QString()) {
    answer_->setText(text);
    answer_->setToolTip(why);
  };
  QString typed[4], names[4];
  int given = 0;
  for (int i = 0; i < 4; ++i) {
    typed[i] = fields_[i]->text();
    names[i] = QString::fromUtf8(kFields[i].caption);
    given += !typed[i].trimmed().isEmpty();
  }
  try {
    const TypedDilution read = ReadDilution(typed, names);
    if (given != 3) return say(QStringLiteral("4 つのうち 3 つを入れてください"));
    const Dilution out = Dilute(read.values);
    const std::optional<double> all[4] = {out.c1, out.v1, out.c2, out.v2};
    for (int i = 0; i < 4; ++i) {
      if (!typed[i].trimmed().isEmpty()) continue;
      const Dimension dimension = kFields[i].volume ? Dimension::Volume : read.concentration;
      say(QStringLiteral("%1 = %2、溶媒を %3 加えます")
              .arg(names[i].section(u' ', 0, 0), QuantityText(*all[i], dimension),
                   QuantityText(*out.v2 - *out.v1, Dimension::Volume)));
    }
  } catch (const Error& error) {
    say(BenchErrorText(error), error.message());
  }
}

}  // namespace pelorin
