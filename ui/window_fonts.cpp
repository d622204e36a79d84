#include "ui/window_fonts.h"

#include "platform/forms/twips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace pelorin {

namespace {

// What a single-line text box takes from its height before the line: its
// frame and the margins above and below the text, two and one pixels each.
constexpr int kBoxChromePixels = 6;
// The smallest font the shrinking of a caption or a box goes to.
constexpr qreal kSmallestPoints = 6;
// How far the box font may grow for clear digits: two points.
constexpr int kLargestGrowthSteps = 4;

// The font half a point larger (steps > 0) or smaller; a font sized in
// pixels (a desktop may give one) by a pixel.
QFont Resized(QFont font, int steps) {
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() + 0.5 * steps);
  else
    font.setPixelSize(font.pixelSize() + steps);
  return font;
}

QFont InFamily(QFont font, const QString& family) {
  font.setFamilies({family});
  return font;
}

// The font itself when a line of it fits `lineRoom` pixels, else the largest
// smaller one whose line does.
QFont FittingLine(QFont font, int lineRoom) {
  while (QFontMetrics(font).height() > lineRoom) {
    const QFont smaller = Resized(font, -1);
    if (QFontInfo(smaller).pointSizeF() < kSmallestPoints) break;
    font = smaller;
  }
  return font;
}

// The first size from the desktop's upward whose digits read clearly, of
// those at which a line fits the box (from the largest that fits, when the
// desktop's does not).
std::optional<QFont> ClearBoxFont(const QFont& desktop, int lineRoom) {
  const QFont start = FittingLine(desktop, lineRoom);
  for (int steps = 0; steps <= kLargestGrowthSteps; ++steps) {
    const QFont font = Resized(start, steps);
    if (QFontMetrics(font).height() > lineRoom) break;
    if (DigitsReadClearly(font)) return font;
  }
  return std::nullopt;
}

// The number of characters to insert, delete or replace to turn a into b.
qsizetype EditDistance(const QString& a, const QString& b) {
  std::vector<qsizetype> row(b.size() + 1);
  for (qsizetype j = 0; j <= b.size(); ++j) row[j] = j;
  for (qsizetype i = 1; i <= a.size(); ++i) {
    qsizetype diagonal = row[0];
    row[0] = i;
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const qsizetype above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The installed families other than `own` that can write all it writes,
// the closest to it by name first.
QStringList OtherFamilies(const QString& own) {
  const QList<QFontDatabase::WritingSystem> needed = QFontDatabase::writingSystems(own);
  std::vector<std::pair<qsizetype, QString>> others;
  for (const QString& family : QFontDatabase::families()) {
    if (family == own || QFontDatabase::isPrivateFamily(family)) continue;
    const QList<QFontDatabase::WritingSystem> offered = QFontDatabase::writingSystems(family);
    if (std::all_of(needed.begin(), needed.end(), [&](auto system) { return offered.contains(system); }))
      others.emplace_back(EditDistance(own, family), family);
  }
  std::stable_sort(others.begin(), others.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList families;
  for (const auto& other : others) families << other.second;
  return families;
}

bool CaptionsFit(const QFont& font, qreal dpi, std::span<const CaptionPlace> captions) {
  const QFontMetrics metrics(font);
  for (const CaptionPlace& caption : captions)
    if (metrics.horizontalAdvance(caption.text) > forms::TwipsToPixels(caption.widthTwips, dpi) ||
        metrics.height() > forms::TwipsToPixels(caption.heightTwips, dpi))
      return false;
  return true;
}

QFont CaptionFont(QFont font, qreal dpi, std::span<const CaptionPlace> captions) {
  while (!CaptionsFit(font, dpi, captions)) {
    const QFont smaller = Resized(font, -1);
    if (QFontInfo(smaller).pointSizeF() < kSmallestPoints) break;
    font = smaller;
  }
  return font;
}

}  // namespace

QFont FittingCaptions(const QFont& font, qreal dpi, std::span<const CaptionPlace> captions) {
  QFont fitting = CaptionFont(font, dpi, captions);
  fitting.setResolveMask(QFont::AllPropertiesResolved);
  return fitting;
}

bool DigitsReadClearly(const QFont& font) {
  const QFontMetrics metrics(font);
  // Relative to the baseline, which is y = 0 and the top of the pixel row
  // below it: a point ends at or above it.
  const QRect point = metrics.tightBoundingRect(QStringLiteral("."));
  const bool pointOnBaseline = !point.isEmpty() && point.y() + point.height() <= 0;
  const bool zeroIsNotO =
      metrics.tightBoundingRect(QStringLiteral("O")).size() != metrics.tightBoundingRect(QStringLiteral("0")).size();
  return pointOnBaseline && zeroIsNotO;
}

WindowFonts ChooseWindowFonts(const QFont& desktop, qreal dpi, std::span<const CaptionPlace> captions,
                              int boxHeightTwips) {
  const int lineRoom = forms::TwipsToPixels(boxHeightTwips, dpi) - kBoxChromePixels;
  // The desktop's own font first; the other families are looked through
  // only when it will not do.
  QFont family = desktop;
  std::optional<QFont> boxes = ClearBoxFont(desktop, lineRoom);
  if (!boxes) {
    for (const QString& name : OtherFamilies(QFontInfo(desktop).family())) {
      if ((boxes = ClearBoxFont(InFamily(desktop, name), lineRoom))) {
        family = InFamily(desktop, name);
        break;
      }
    }
  }
  // When no family reads clearly at a size the box holds: the desktop's own
  // family, at the size the user asked for where it fits the box.
  WindowFonts fonts{CaptionFont(family, dpi, captions), boxes.value_or(FittingLine(desktop, lineRoom))};
  // Every property counts as set, so that a control given one of them keeps
  // it rather than taking the differing size of the client it lies on.
  fonts.captions.setResolveMask(QFont::AllPropertiesResolved);
  fonts.boxes.setResolveMask(QFont::AllPropertiesResolved);
  return fonts;
}

}  // namespace pelorin
