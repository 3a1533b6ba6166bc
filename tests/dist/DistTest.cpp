// The pictures an installed Pegloft shows outside its window: the theme icons
// and the screenshot of the software centres.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <cstdlib>
#include <string>

namespace {

QString Path(const char* s) { return QString::fromUtf8(s); }

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

QImage ThemeIcon(int size) {
  return Argb(QImage(Path(PEGLOFT_THEME_ICONS) + QString("/%1x%1/apps/").arg(size) +
                     Path(PEGLOFT_APP_ID) + ".png"));
}

int DistinctColours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) colours.insert(row[x]);
  }
  return colours.size();
}

// The window's ICO and the menu's theme icons come from one drawing: every
// size in the ICO is the theme icon of that size, pixel for pixel.
TEST(ThemeIcons, EveryIcoImageIsTheThemeIconOfItsSize) {
  QImageReader ico(Path(PEGLOFT_ICO), "ico");
  ASSERT_TRUE(ico.canRead()) << ico.errorString().toStdString();
  ASSERT_EQ(ico.imageCount(), 5);
  for (int k = 0; k < ico.imageCount(); ++k) {
    ASSERT_TRUE(ico.jumpToImage(k));
    const QImage embedded = Argb(ico.read());
    ASSERT_FALSE(embedded.isNull()) << k;
    const int size = embedded.width();
    const QImage theme = ThemeIcon(size);
    ASSERT_EQ(theme.size(), QSize(size, size)) << size;
    EXPECT_EQ(theme, embedded) << "the " << size << " px theme icon differs from the ICO's";
  }
}

TEST(ThemeIcons, LargeSizesHaveTransparentCornersAndAnOpaqueMiddle) {
  for (int size : {128, 256}) {
    const QImage icon = ThemeIcon(size);
    ASSERT_EQ(icon.size(), QSize(size, size)) << size;
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size - 1, size - 1)), 0) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    EXPECT_GT(DistinctColours(icon), 50) << size;
  }
}

// The size the AppStream data declares for its screenshot.
QSize DeclaredScreenshotSize() {
  QFile file(Path(PEGLOFT_METAINFO));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString xml = QString::fromUtf8(file.readAll());
  const QRegularExpression image(
      QStringLiteral(R"re(<image type="source" width="(\d+)" height="(\d+)">)re"));
  const QRegularExpressionMatch m = image.match(xml);
  return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

TEST(Screenshot, TheToolPaintsTheTableAtTheDeclaredSize) {
  const QSize declared = DeclaredScreenshotSize();
  ASSERT_TRUE(declared.isValid()) << "no screenshot size in " << PEGLOFT_METAINFO;

  const std::string out =
      ::testing::TempDir() + "pegloft_screenshot_" + std::to_string(getpid()) + ".png";
  const std::string command = std::string("'") + PEGLOFT_SCREENSHOT_TOOL + "' '" + out + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const QImage shot(QString::fromStdString(out));
  std::remove(out.c_str());
  ASSERT_EQ(shot.size(), declared);
  // A failed paint is one flat colour; the table has cards, pegs and text.
  EXPECT_GT(DistinctColours(shot), 500);

  const QImage published(Path(PEGLOFT_PUBLISHED_SCREENSHOT));
  EXPECT_EQ(published.size(), declared) << "dist/screenshots/table.png is out of step";
}

}  // namespace
