/*
 * Holds the title-bar pictures as text patterns and turns them into three-colour images.
 * DrawButton classes each pixel as stroke, shadow or ground from the pattern alone. It then seals
 * the ground red and only at the end enlarges the result.
 */
#include "button_art.h"

#include "transparent_colour.h"

// The bottom row and the right column stay free for the shadow, and the
// bottom-left pixel is ground everywhere: the buttons take their transparent
// colour from it.
const std::array<ButtonPattern, 5> kButtonPatterns = {{
    {"button_close",
     {"..........", ".##....##.", "..##..##..", "...####...", "....##....", "...####...",
      "..##..##..", ".##....##.", "..........", ".........."}},
    {"button_config",
     {"..........", ".#######..", ".#######..", "...###....", "....#.....", "....#.....",
      "....#.....", "....#.....", "...###....", ".........."}},
    {"button_english",
     {"..........", ".###......", ".#........", ".#........", ".##..###..", ".#...#..#.",
      ".#...#..#.", ".###.#..#.", "..........", ".........."}},
    {"button_chinese",
     {"..........", "..##......", ".#........", ".#........", ".#...###..", ".#...#..#.",
      ".#...#..#.", "..##.#..#.", "..........", ".........."}},
    {"button_9600",
     {"..........", ".##..##...", "#..#.#....", "#..#.#....", ".###.###..", "...#.#..#.",
      "...#.#..#.", ".##...##..", "..........", ".........."}},
}};

QImage DrawButton(const ButtonPattern& pattern, int scale) {
    const auto stroke = [&](int x, int y) {
        // The range test comes first because the shadow lookup passes -1 for the top row and left
        // column.
        return x >= 0 && y >= 0 && x < 10 && y < 10 && pattern.rows[y][x] == '#';
    };
    QImage image(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Strokes win over shadows: in button_close, (3, 2) lies diagonally below the stroke
            // at (2, 1) but is a stroke itself, so it stays black.
            if (stroke(x, y))
                image.setPixel(x, y, qRgb(0, 0, 0));
            else if (stroke(x - 1, y - 1))
                image.setPixel(x, y, qRgb(255, 255, 255));
            else
                image.setPixel(x, y, kTransparentRed);
        }
    }
    // Sealing precedes scaling because the test reads pattern coordinates, which match the image's
    // only at 10 x 10.
    image = SealTransparency(image,
                             [&](int x, int y) { return !stroke(x, y) && !stroke(x - 1, y - 1); });
    // Fast transformation copies pixels without blending, so the pure red stays exact.
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
