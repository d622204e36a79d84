#include "client/form1.h"

#include "client/error_report.h"
#include "platform/core/error.h"
#include "platform/core/number_text.h"
#include "platform/forms/twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <limits>

namespace pelorin {

namespace {

const QString kProgrammaticIdentifier = QStringLiteral("Pelorin.ChemicalSubstance");

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent),
      text1_(new QLineEdit(QStringLiteral("Text1"), this)),
      label1_(new QLabel(QStringLiteral("Label1"), this)),
      text1Object_([this] { return text1_->text(); }) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  text1_->setObjectName(QStringLiteral("Text1"));
  // The whole text, however long: the toolkit's default limit would cut a
  // longer paste at 32,767 characters in silence, and the server would
  // weigh text the user never typed instead of raising its overflow.
  text1_->setMaxLength(std::numeric_limits<int>::max());
  // Neither control has a caption to be heard by: the box is named for what
  // it takes, the label for what it shows, and the weight it shows is its
  // description, so that it is heard as a weight and not as a bare number.
  text1_->setAccessibleName(QStringLiteral("化学式"));
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setAccessibleName(QStringLiteral("分子量"));
  label1_->setAccessibleDescription(label1_->text());
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  forms::PlaceControl(text1_, QRect(240, 240, 1215, 495));
  forms::PlaceControl(label1_, QRect(1800, 240, 1215, 495));
  // A top-level widget's geometry is its client area: 6780 x 4125 twips,
  // 1140 and 1515 twips from the screen's left and top edges.
  setGeometry(forms::TwipsToPixels(QRect(1140, 1515, 6780, 4125), forms::LogicalDpi(this)));

  UnhandledError = &Form1::ReportAndEnd;
  connect(text1_, &QLineEdit::textChanged, this, [this] {
    try {
      Text1Change();
    } catch (const std::exception& error) {
      UnhandledError(error);
    }
  });
}

void Form1::Text1Change() {
  // The object's only reference; leaving this scope, by the end of the
  // handler or by an error, is its final release.
  automation::Object substance = automation::CreateObject(kProgrammaticIdentifier);
  substance.Put(QStringLiteral("Formula"), text1Object_);
  const QVariant answer = substance.Get(QStringLiteral("Weight"));
  bool isNumber = false;
  const float weight = static_cast<float>(answer.toDouble(&isNumber));
  if (!isNumber)
    throw Error(ErrorCode::TypeMismatch,
                QStringLiteral("Type mismatch: Weight answered %1, not a number").arg(answer.typeName()));
  label1_->setText(GeneralNumberText(weight, 7, QLocale()));
  label1_->setAccessibleDescription(label1_->text());
  substance.Release();
}

void Form1::ReportAndEnd(const std::exception& error) {
  const ErrorReport report = ReportFor(error);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tovrin"), report.sentence, QMessageBox::Ok);
  box.setDetailedText(report.detail);
  box.exec();
  QCoreApplication::exit(1);
}

}  // namespace pelorin
