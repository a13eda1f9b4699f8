/*
 * Builds the fonts a printout uses and measures text with them on the printing device.
 * MakePrintFonts turns the settings' font into the body text font and derives three Arial header
 * fonts from the page width. PrinterTextMeasurer then answers line heights and widths through
 * device metrics of the text font and the regular header font.
 */
#include "print/PrinterTextMeasurer.h"

#include <algorithm>

namespace prentil {

namespace {

QFont HeaderFont(int pixelHeight, int averageWidth, int weight, QPaintDevice* device)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, pixelHeight));
    font.setWeight(static_cast<QFont::Weight>(weight));
    const int natural = QFontMetrics(font, device).averageCharWidth();
    // Stretch is the wanted average width as a percentage of the natural one. For example, a
    // natural width of 16 and a wanted width of 12 give 75.
    if (natural > 0 && averageWidth > 0)
        font.setStretch(std::clamp(averageWidth * 100 / natural, 1, 4000));
    return font;
}

}  // namespace

QFont PrintTextFont(const PrintFont& font)
{
    QFont text(font.faceName);
    // A weight of 0 becomes 400; any other weight is clamped to 1..1000.
    text.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    text.setItalic(font.italic != 0);
    text.setUnderline(font.underline != 0);
    text.setStrikeOut(font.strikeOut != 0);
    // Only the low two bits are tested; a value of 1 sets the typewriter style hint.
    if ((font.pitchAndFamily & 0x03) == 1)
        text.setStyleHint(QFont::TypeWriter);
    return text;
}

PrintFonts MakePrintFonts(const PrintFont& font, int pixelHeight, int pageWidth, QPaintDevice* device)
{
    PrintFonts fonts;
    fonts.text = PrintTextFont(font);
    fonts.text.setPixelSize(std::max(1, pixelHeight));
    // For example, pageWidth 1500 gives a height of 40, and average widths of 12, 10 and 15.
    const int height = 4 * (pageWidth / 150);
    fonts.regular = HeaderFont(height, pageWidth / 125, 400, device);
    fonts.narrow = HeaderFont(height, pageWidth / 150, 400, device);
    fonts.bold = HeaderFont(height, pageWidth / 100, 700, device);
    return fonts;
}

PrinterTextMeasurer::PrinterTextMeasurer(const PrintFonts& fonts, QPaintDevice* device)
    : text_(fonts.text, device), header_(fonts.regular, device)
{
}

int PrinterTextMeasurer::TextLineHeight() const
{
    return text_.lineSpacing();
}

int PrinterTextMeasurer::TextWidth(QStringView text) const
{
    return text_.horizontalAdvance(text.toString());
}

int PrinterTextMeasurer::HeaderLineHeight() const
{
    return header_.lineSpacing();
}

}  // namespace prentil
