/*
 * Paints one 16 by 16 character map twice, in colour and in greys, and joins both as the Normal
 * and Disabled forms of an icon.
 */
#include "console/qt/send_picture.h"

#include <QImage>
#include <QPixmap>

namespace zmt {
namespace {

// One character per pixel: . transparent, k outline, s skin, r red mark.
constexpr const char* kHand[16] = {
    "................", "................", "................", "....kkkkkk......",
    "...ksssssskkkk..", "..kssssssssssk.r", "..kssskkkkkkk.rr", "..ksssssk.....rr",
    "..kssssssk.....r", "..ksssskk.......", "..kssssssk......", "...kssskk.......",
    "....kkkk........", "................", "................", "................",
};

QImage Draw(bool greyed) {
  QImage image(16, 16, QImage::Format_ARGB32);
  // A new QImage has undefined pixels and the loop skips '.', so those need this fill.
  image.fill(Qt::transparent);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      QColor colour;
      // Row first, then column: kHand[5][15] is 'r', so pixel x 15, y 5 turns red, or grey 160
      // when greyed.
      switch (kHand[y][x]) {
        case 'k':
          colour = greyed ? QColor(128, 128, 128) : QColor(0, 0, 0);
          break;
        case 's':
          colour = greyed ? QColor(212, 208, 200) : QColor(255, 255, 255);
          break;
        case 'r':
          colour = greyed ? QColor(160, 160, 160) : QColor(255, 0, 0);
          break;
        default:
          continue;
      }
      image.setPixelColor(x, y, colour);
    }
  }
  return image;
}

}  // namespace

// QPixmap needs the QGuiApplication to exist before this is called.
QIcon SendPicture() {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(Draw(false)), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(Draw(true)), QIcon::Disabled);
  return icon;
}

}  // namespace zmt
