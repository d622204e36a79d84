#include "ui/window_icon.h"

#include "platform/core/work_ahead.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <optional>
#include <utility>
#include <vector>

namespace pelorin {

namespace {

// Every size the build put in the resources, so that the desktop picks the
// one it draws at rather than scaling a single picture. Read as PNG
// outright: a reader left to find the format first asks every image
// plug-in, and so loads the gif, ico and jpeg ones and libjpeg before the
// window is mapped (callgrind over a start: 2.3 million instructions).
std::vector<QImage> DecodePictures() {
  std::vector<QImage> pictures;
  QDirIterator sizes(QStringLiteral(":/pelorin/icons"), {QStringLiteral("*.png")}, QDir::Files);
  while (sizes.hasNext()) {
    QImageReader reader(sizes.next(), "png");
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (!picture.isNull()) pictures.push_back(std::move(picture));
  }
  return pictures;
}

// The pictures decoded ahead, until WindowIcon takes them.
struct Decoding {
  std::optional<std::vector<QImage>> pictures;
  WorkAhead work;  // last: joined before the pictures go
};

Decoding& TheDecoding() {
  static Decoding decoding;
  return decoding;
}

std::optional<QIcon>& TheIcon() {
  static std::optional<QIcon> icon;
  return icon;
}

}  // namespace

void DecodeWindowIconAhead() {
  Decoding& decoding = TheDecoding();
  if (TheIcon() || decoding.work.Begun()) return;
  decoding.work = WorkAhead([&decoding] { decoding.pictures = DecodePictures(); });
  // Done before the toolkit goes, even where no window takes the pictures (a
  // second start hands over to the first and ends at once).
  qAddPostRoutine([] { TheDecoding().work.Wait(); });
}

const QIcon& WindowIcon() {
  std::optional<QIcon>& icon = TheIcon();
  if (!icon) {
    Decoding& decoding = TheDecoding();
    decoding.work.Wait();
    const std::vector<QImage> pictures = decoding.pictures ? *std::exchange(decoding.pictures, std::nullopt)
                                                           : DecodePictures();
    QIcon decoded;
    for (const QImage& picture : pictures) decoded.addPixmap(QPixmap::fromImage(picture));
    icon = std::move(decoded);
    qAddPostRoutine([] { TheIcon().reset(); });
  }
  return *icon;
}

}  // namespace pelorin
