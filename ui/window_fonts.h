#pragma once

#include <QFont>
#include <QString>

#include <span>

namespace pelorin {

// A caption and the room, in twips, that the window gives its text.
struct CaptionPlace {
  QString text;
  int widthTwips;
  int heightTwips;
};

// The two fonts of the calculator window. The places of its controls are
// fixed in twips while the desktop's font is the user's, so captions and
// text boxes are served apart, in one family:
// - the family is the desktop's, unless its digits do not read clearly (see
//   DigitsReadClearly) at any size the boxes can hold; then the installed
//   family closest to it by name that covers the same writing systems and
//   does read clearly (a Japanese desktop font whose Latin letters are of
//   one width, such as IPAGothic, has a proportional twin, IPAPGothic);
// - text boxes: the desktop's size, since the formula and its weight are
//   what the user reads, as long as a line fits the box; larger, up to two
//   points, where the digits read clearly only at a larger size; smaller,
//   the largest whose line fits, where the desktop's line does not (a large
//   desktop font in a box of fixed height);
// - captions: the desktop's size, shrunk half a point at a time until every
//   caption fits its room, across and down (no caption holds a digit or a
//   point).
// Both are wholly resolved: a control given one keeps it.
struct WindowFonts {
  QFont captions;
  QFont boxes;
};

WindowFonts ChooseWindowFonts(const QFont& desktop, qreal dpi, std::span<const CaptionPlace> captions,
                              int boxHeightTwips);

// `font`, or where a caption does not fit its room, the largest font half a
// point at a time smaller whose captions all do; wholly resolved, as above.
QFont FittingCaptions(const QFont& font, qreal dpi, std::span<const CaptionPlace> captions);

// Whether `font`, as drawn on the screen, keeps apart what a weight and a
// formula must not confuse:
// - "." from ",": no ink of the point reaches below the baseline, where a
//   comma's tail goes. At some sizes hinting puts the lower edge of the
//   point of IPAGothic a pixel below the baseline, and "267.469194" reads as
//   "267,469194";
// - the letter O from the digit 0: their outlines differ in size. In a face
//   whose Latin letters all have one width they are one oval, and "H2O"
//   reads as "H20".
bool DigitsReadClearly(const QFont& font);

}  // namespace pelorin
