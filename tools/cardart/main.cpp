// Writes the 52 card faces and the icon into the given assets folder; with
// --icons, the icon at every size of the desktop's icon theme; with --sheet,
// a preview of every card at table size on green baize.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CardArt.h"

namespace {

// Thirteen columns by four suits, each card `width` pixels wide.
bool WriteSheet(const char* path, int width) {
  const int height = width * cardart::kCardHeight / cardart::kCardWidth;
  const int gap = 6;
  QImage sheet(13 * (width + gap) + gap, 4 * (height + gap) + gap, QImage::Format_RGB32);
  sheet.fill(QColor(30, 110, 60));
  QPainter p(&sheet);
  for (int c = 0; c < 52; ++c) {
    const QImage face = cardart::RenderCard(c).scaled(width, height, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
    p.drawImage(gap + (c % 13) * (width + gap), gap + (c / 13) * (height + gap), face);
  }
  p.end();
  return sheet.save(QString::fromLocal8Bit(path));
}

// DIR/<n>x<n>/apps/NAME.png for every theme size, the layout of an icon
// theme such as hicolor, so the folder installs as it is.
bool WriteThemeIcons(const char* dir, const char* name) {
  const QDir out(QString::fromLocal8Bit(dir));
  for (int size : cardart::ThemeIconSizes) {
    const QString folder = QString("%1x%1/apps").arg(size);
    const QString file = folder + "/" + QString::fromLocal8Bit(name) + ".png";
    if (!out.mkpath(folder) || !cardart::RenderIcon(size).save(out.filePath(file), "PNG", 9)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0) {
    return WriteSheet(argv[2], std::atoi(argv[3])) ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) {
    return WriteThemeIcons(argv[2], argv[3]) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: %s ASSETS_DIR | --icons THEME_DIR NAME | --sheet FILE.png CARD_WIDTH\n",
                 argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath("cards")) return 1;
  static const char* const kSuits[] = {"clubs", "diamonds", "hearts", "spades"};
  for (int c = 0; c < 52; ++c) {
    const QString name =
        QString("cards/card_%1_%2.png").arg(kSuits[c / 13]).arg(c % 13 + 1, 2, 10, QChar('0'));
    if (!cardart::RenderCard(c).save(out.filePath(name), "PNG", 9)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
      return 1;
    }
  }
  std::vector<QImage> icons;
  for (int size : cardart::IcoSizes) icons.push_back(cardart::RenderIcon(size));
  QFile ico(out.filePath("pegloft.ico"));
  if (!ico.open(QIODevice::WriteOnly) || ico.write(cardart::EncodeIco(icons)) < 0) return 1;
  return 0;
}
