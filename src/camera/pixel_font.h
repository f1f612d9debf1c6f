// A 5x7 pixel font for text drawn straight into pictures (the car's name plate), where the UI's
// own text, drawn over the screen, cannot go.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

// Rows of a glyph, top first, bit 4 the leftmost column; letters are drawn in capitals and a
// character without a glyph as '?'.
const unsigned char* PixelGlyph(char c);

// Fills `texture` with `background` and draws `text` centred in it, each font pixel a square of
// the largest whole size that fits (at least 1; text too long for that is cut at the right).
void DrawPixelText(engine::Texture2D& texture, const std::string& text, engine::Color ink, engine::Color background);
