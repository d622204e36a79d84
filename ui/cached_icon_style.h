#pragma once

namespace pelorin {

// Makes the application's style hand out each of its standard icons from a
// cache, decoded once for the process, instead of reading and decoding the
// picture files at every request. The server builds its window afresh at
// every creation of an object, and the menu bar alone asks for such an icon
// (its extension button's) each time. Looks and behaves as the style it
// wraps; does nothing when it is in place already. Call after the
// QApplication is made.
void UseCachedStandardIcons();

}  // namespace pelorin
