/*
 * Composes one image for review by eye, with images looked up by name in the drawn art list and
 * placed using the sizes and spots from PedalGeometry. Two editor mock-ups sit at the top left:
 * one with every widget at frame 0 and one with varied frames. A column on the right runs through
 * each switch frame, the LED frames, both foot-switch pictures and the two logos on their own
 * backdrops. Below them is a grid of every knob frame, 16 to a row.
 */
#include "ContactSheet.h"

#include "PedalGeometry.h"

using namespace PedalGeometry;

namespace
{
constexpr int gap = 20;
constexpr int editorWidth = 525, editorHeight = 841;
constexpr int faceX = 20, faceY = 150, logoX = 187, logoY = 751;
const juce::Colour editorBackground (0xff23262e);
const juce::Colour aboutPanel (0xff393a3c); // the about panel the second logo sits on
const juce::Colour sheetBackground (0xff8a8a8a);

// This is a linear search by exact name. A missing name trips a debug assertion, and otherwise
// falls back to the first image.
const juce::Image& find (const std::vector<ArtImage>& images, const char* name)
{
    for (const auto& image : images)
        if (image.name == name)
            return image.image;
    jassertfalse;
    return images.front().image;
}

// Strips are vertical, so frame k starts at row k × frameHeight of the source.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameWidth, int frameHeight, int frame, int x, int y)
{
    g.drawImage (strip, x, y, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}

// The editor as a host shows it: face and logo, with the widgets' frames drawn over the face.
void drawMock (juce::Graphics& g, const std::vector<ArtImage>& images, int x, int y, bool varied)
{
    g.setColour (editorBackground);
    g.fillRect (x, y, editorWidth, editorHeight);
    g.drawImageAt (find (images, "ampFaceImage"), x + faceX, y + faceY);
    g.drawImageAt (find (images, "editorLogoImage"), x + logoX, y + logoY);

    const int fx = x + faceX, fy = y + faceY;
    const auto& knobs = find (images, "knobStripImage");
    // The varied mock gives knob i frame i × 18 + 1, so the first three knobs show frames 1, 19
    // and 37.
    for (size_t i = 0; i < knobSpots.size(); ++i)
        drawFrame (g, knobs, knobWidth, knobHeight, varied ? static_cast<int> (i) * 18 + 1 : 0,
                   fx + knobSpots[i].x, fy + knobSpots[i].y);

    const auto& switches = find (images, "switchStripImage");
    // (i + 1) % 3 cycles the switches through positions 1, 2 and 0.
    for (size_t i = 0; i < switchSpots.size(); ++i)
        drawFrame (g, switches, switchWidth, switchHeight, varied ? static_cast<int> (i + 1) % 3 : 0,
                   fx + switchSpots[i].x, fy + switchSpots[i].y);

    drawFrame (g, find (images, "boostLedImage"), ledWidth, ledHeight, varied ? 1 : 0, fx + boostLedSpot.x, fy + boostLedSpot.y);
    drawFrame (g, find (images, "activityLedImage"), ledWidth, ledHeight, varied ? 2 : 0, fx + activityLedSpot.x, fy + activityLedSpot.y);
    g.drawImageAt (find (images, varied ? "boostButtonDownImage" : "boostButtonNormalImage"), fx + boostFootSpot.x, fy + boostFootSpot.y);
    g.drawImageAt (find (images, "enableButtonNormalImage"), fx + bypassFootSpot.x, fy + bypassFootSpot.y);
}
} // namespace

juce::Image drawContactSheet (const std::vector<ArtImage>& images)
{
    constexpr int knobColumns = 16;
    // Integer division gives the number of full rows of 16 frames.
    constexpr int knobRows = knobFrames / knobColumns;
    // The side column starts right of both mock-ups and three gaps: 2 × 525 + 60 = 1110.
    const int sideX = 2 * editorWidth + 3 * gap;
    // The sheet is wide enough for whichever is wider: the side column with two foot pictures, or
    // the knob grid.
    const int width = juce::jmax (sideX + 2 * footWidth + 2 * gap, knobColumns * knobWidth + 2 * gap);
    // The height is one editor plus the knob grid, with gaps at the top, between the two and at
    // the bottom.
    const int height = editorHeight + knobRows * knobHeight + 3 * gap;

    juce::Image sheet (juce::Image::RGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (sheetBackground);

    drawMock (g, images, gap, gap, false);
    // The second mock-up sits one editor width and one gap to the right of the first, at x = 545.
    drawMock (g, images, editorWidth + 2 * gap, gap, true);

    // y moves down the side column, one row of pictures at a time.
    int y = gap;
    const auto& switches = find (images, "switchStripImage");
    for (int frame = 0; frame < switchFrames; ++frame)
        drawFrame (g, switches, switchWidth, switchHeight, frame, sideX + frame * (switchWidth + gap), y);
    y += switchHeight + gap;

    // The boost LED has two frames and the activity LED three, matching the frames 1 and 2 the
    // varied mock-up uses.
    for (auto [name, frames] : { std::pair<const char*, int> { "boostLedImage", 2 }, { "activityLedImage", 3 } })
    {
        for (int frame = 0; frame < frames; ++frame)
            drawFrame (g, find (images, name), ledWidth, ledHeight, frame, sideX + frame * (ledWidth + gap), y);
        y += ledHeight + gap;
    }

    for (auto prefix : { "boost", "enable" })
    {
        // The temporary name string lives until the end of the statement, long enough for find to
        // compare it.
        g.drawImageAt (find (images, (juce::String (prefix) + "ButtonNormalImage").toRawUTF8()), sideX, y);
        g.drawImageAt (find (images, (juce::String (prefix) + "ButtonDownImage").toRawUTF8()), sideX + footWidth + gap, y);
        y += footHeight + gap;
    }

    g.setColour (editorBackground);
    // Each logo sits on a backdrop that reaches half a gap past it: the editor colour for the
    // editor logo, and the about panel colour for the about logo.
    g.fillRect (sideX - gap / 2, y - gap / 2, logoWidth + gap, logoHeight + gap);
    g.drawImageAt (find (images, "editorLogoImage"), sideX, y);
    y += logoHeight + gap;
    g.setColour (aboutPanel);
    g.fillRect (sideX - gap / 2, y - gap / 2, logoWidth + gap, logoHeight + gap);
    g.drawImageAt (find (images, "aboutLogoImage"), sideX, y);

    const auto& knobs = find (images, "knobStripImage");
    const int gridY = editorHeight + 2 * gap;
    // Slightly brighter than the editor background, so the extent of the grid shows against the
    // grey.
    g.setColour (editorBackground.brighter (0.1f));
    g.fillRect (gap, gridY, knobColumns * knobWidth, knobRows * knobHeight);
    for (int frame = 0; frame < knobFrames; ++frame)
        drawFrame (g, knobs, knobWidth, knobHeight, frame, gap + (frame % knobColumns) * knobWidth,
                   gridY + (frame / knobColumns) * knobHeight);
    return sheet;
}
