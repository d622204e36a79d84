#pragma once

namespace pelorin::forms {

// Before a window measures its first caption, fontconfig reads its
// configuration files and the caches of every installed font: as much work
// as the rest of a start until then. It needs nothing of the toolkit, so a
// start that will show a window can have it done on a thread of its own
// while the toolkit starts, and the window finds it done.
//
// Starts that work; nothing when fontconfig is not loaded in the process.
// The toolkit's own use of fontconfig must wait for it (WaitForWarmFonts):
// begun meanwhile, it would read everything again itself.
void WarmUpFonts();

// Returns once the work WarmUpFonts started is done; at once when none was
// started or it is done already. Safe to call more than once.
void WaitForWarmFonts();

}  // namespace pelorin::forms
