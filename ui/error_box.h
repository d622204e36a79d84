#pragma once

#include <QMessageBox>
#include <QString>

namespace pelorin {

class Error;

// A modal box over `parent` for an error the user is to know of: what went
// wrong in a Japanese sentence, and under it, as its detail, the error's own
// message as the engine or the host gave it (English, with the file and the
// reason), so that nothing of it is lost. Its title is the application's.
// Returns when the user has closed it.
void ShowErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& sentence, const Error& error);

}  // namespace pelorin
