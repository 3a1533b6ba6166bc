// Our own card faces and window icon, drawn with vector paths only (no fonts,
// no external images) so the result is the same on every machine.
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace cardart {

constexpr int kCardWidth = 328;
constexpr int kCardHeight = 465;

// Card c: suit c / 13 (clubs, diamonds, hearts, spades), rank c % 13 (0 = Ace).
QImage RenderCard(int card);

// The icon drawn at one square size.
QImage RenderIcon(int size);

// The sizes of the window icon's ICO, and of the desktop's icon theme.
constexpr int IcoSizes[] = {16, 24, 32, 48, 64};
constexpr int ThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// An ICO file with one 32-bit image per size (BMP entries with AND masks).
QByteArray EncodeIco(const std::vector<QImage>& images);

}  // namespace cardart
