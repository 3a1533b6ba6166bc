// Writes the campaign pictures into the given assets folder, or, with
// --sheet, all of them side by side at the height they are shown beside a
// panel, to look at before committing.
#include <QDir>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PictureArt.h"

namespace {

bool WriteSheet(const char* path, int height) {
  const int gap = 8;
  std::vector<QImage> shown;
  int width = gap;
  for (const pictureart::TPictureSpec& spec : pictureart::Pictures()) {
    const QImage img = spec.render();
    shown.push_back(img.scaledToHeight(height, Qt::SmoothTransformation));
    width += shown.back().width() + gap;
  }
  QImage sheet(width, height + 2 * gap, QImage::Format_RGB32);
  sheet.fill(QColor(0x14, 0x18, 0x1E));
  QPainter p(&sheet);
  int x = gap;
  for (const QImage& img : shown) {
    p.drawImage(x, gap, img);
    x += img.width() + gap;
  }
  p.end();
  return sheet.save(QString::fromLocal8Bit(path));
}

bool WriteAll(const QDir& out) {
  if (!out.mkpath("pictures")) return false;
  for (const pictureart::TPictureSpec& spec : pictureart::Pictures()) {
    const QString name = QString("pictures/") + spec.file;
    // Stored as 8-bit RGBA like every embedded image, though fully opaque
    // (the alpha channel adds about a tenth to the file).
    const QImage img = spec.render().convertToFormat(QImage::Format_ARGB32);
    if (!img.save(out.filePath(name), "PNG", 9)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ASSETS_DIR | --sheet FILE.png HEIGHT\n", argv[0]);
    return 2;
  }
  return WriteAll(QDir(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}
