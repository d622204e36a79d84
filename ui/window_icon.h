#pragma once

#include <QIcon>

namespace pelorin {

// The calculator window's icon, decoded once for the process: every
// creation of an object loads the window afresh, and the picture never
// changes. Dropped with the application object, since no pixmap may
// outlive it.
const QIcon& WindowIcon();

// Begins decoding the icon's pictures on a thread of its own, for a start
// that will show the window: WindowIcon then takes them as they are, and the
// main thread goes on making the window meanwhile. Once the QApplication is
// made; nothing when the icon is decoded or being decoded already.
void DecodeWindowIconAhead();

}  // namespace pelorin
