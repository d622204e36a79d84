#pragma once

namespace pelorin::forms {

// The font library's set-up (its configuration files read, its font caches
// mapped), begun on a thread of its own as the program starts, so that it
// overlaps the toolkit's loading and the connections to the display and the
// bus instead of coming after them: a window measures its captions before
// its first paint, and that set-up is the larger part of the measuring.
//
// BeginFontConfigAhead starts it, once; WaitForFontConfig returns when it is
// done (at once when it was never begun). Call WaitForFontConfig before the
// toolkit's first use of a font: the toolkit would otherwise set the library
// up a second time beside the thread.
void BeginFontConfigAhead();
void WaitForFontConfig();

}  // namespace pelorin::forms
