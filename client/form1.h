#pragma once

#include "platform/automation/client/client.h"

#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QLineEdit;

namespace pelorin {

// The test client's one window: at every change of Text1 it creates a
// ChemicalSubstance by its programmatic identifier, hands it Text1 itself,
// shows the weight that comes back in Label1 and releases the object. It
// knows the class only by name: no description of it, no proxy.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);

  QLineEdit* Text1() const { return text1_; }
  QLabel* Label1() const { return label1_; }

  // What happens to an error that leaves the change handler, as to any
  // unhandled error of the program: by default a message box that says in
  // Japanese what failed, with the error's own message as its detail, then
  // the end of the program with exit status 1.
  std::function<void(const std::exception&)> UnhandledError;

 private:
  void Text1Change();
  static void ReportAndEnd(const std::exception& error);

  QLineEdit* text1_;
  QLabel* label1_;
  // Text1 as an automation object on our own connection, whose default
  // member is the box's current text: the server reads it back from us while
  // our put of Formula waits.
  automation::ExportedObject text1Object_;
};

}  // namespace pelorin
