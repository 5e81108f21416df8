// The embedded pictures: sizes and frame counts the widgets rely on, frames that replace each other
// without a seam, a face that shows every control where the editor draws it, and frames in the
// order the widgets expect.
#include <EditorResources.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{
// loadFrom detects the format from the bytes themselves. It returns an invalid image when they
// cannot be decoded, which the size test catches with isValid.
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// A strip holds equal frames stacked vertically. frameHeight divides the height by the frame
// count: the knob gives 12800 / 128 = 100, the switch 114 / 3 = 38, and the activity LED 126 / 3 =
// 42.
struct Strip
{
    const char* name;
    juce::Image image;
    int frames;

    int frameHeight() const { return image.getHeight() / frames; }
    // Frame `index` starts `index` frame heights down the strip, so knob frame 64 covers rows 6400
    // to 6499.
    juce::Image frame (int index) const { return image.getClippedImage ({ 0, index * frameHeight(), image.getWidth(), frameHeight() }); }
};

// Foot-switch pictures come in pairs, up and pressed, stacked here like a two-frame strip.
juce::Image stack (const juce::Image& top, const juce::Image& bottom)
{
    // The image is cleared to transparent so that pixels the pictures leave clear stay at alpha 0.
    // Its width comes from `top` alone.
    juce::Image both (juce::Image::ARGB, top.getWidth(), top.getHeight() + bottom.getHeight(), true);
    juce::Graphics g (both);
    g.drawImageAt (top, 0, 0);
    g.drawImageAt (bottom, 0, top.getHeight());
    return both;
}

std::vector<Strip> strips()
{
    using namespace EditorResources;
    // Each frame count must divide the heights the size test expects. Each foot-switch pair stacks
    // to 120 × 258, which is two 129-row frames.
    return {
        { "knob", decode (knobStripImage_png, knobStripImage_pngSize), 128 },
        { "switch", decode (switchStripImage_png, switchStripImage_pngSize), 3 },
        { "boost LED", decode (boostLedImage_png, boostLedImage_pngSize), 2 },
        { "activity LED", decode (activityLedImage_png, activityLedImage_pngSize), 3 },
        { "boost foot switch", stack (decode (boostButtonNormalImage_png, boostButtonNormalImage_pngSize),
                                      decode (boostButtonDownImage_png, boostButtonDownImage_pngSize)), 2 },
        { "bypass foot switch", stack (decode (enableButtonNormalImage_png, enableButtonNormalImage_pngSize),
                                       decode (enableButtonDownImage_png, enableButtonDownImage_pngSize)), 2 },
    };
}

// The result refers into `all`, so the callers keep the vector in a local for as long as they use
// the strip. An unknown name throws, which gtest reports as a failure of the test.
const Strip& stripNamed (const std::vector<Strip>& all, const juce::String& name)
{
    for (const auto& strip : all)
        if (name == strip.name)
            return strip;
    throw std::logic_error ("no strip " + name.toStdString());
}

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Point<int>* firstDifference = nullptr)
{
    // Only a's bounds are walked, so `b` must be at least as large. When no pixel differs,
    // `firstDifference` is left untouched.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
            {
                if (firstDifference != nullptr)
                    *firstDifference = { x, y };
                return false;
            }
    return true;
}

TEST (EditorImages, HaveTheSizesTheWidgetsAreLaidOutFor)
{
    using namespace EditorResources;
    struct Case
    {
        const char* name;
        const char* data;
        int size, width, height;
        bool alpha;
    };
    const Case cases[] = {
        { "ampFaceImage", ampFaceImage_png, ampFaceImage_pngSize, 485, 591, false },
        { "knobStripImage", knobStripImage_png, knobStripImage_pngSize, 101, 12800, true },
        { "switchStripImage", switchStripImage_png, switchStripImage_pngSize, 24, 114, true },
        { "boostLedImage", boostLedImage_png, boostLedImage_pngSize, 41, 84, true },
        { "activityLedImage", activityLedImage_png, activityLedImage_pngSize, 41, 126, true },
        { "boostButtonNormalImage", boostButtonNormalImage_png, boostButtonNormalImage_pngSize, 120, 129, true },
        { "boostButtonDownImage", boostButtonDownImage_png, boostButtonDownImage_pngSize, 120, 129, true },
        { "enableButtonNormalImage", enableButtonNormalImage_png, enableButtonNormalImage_pngSize, 120, 129, true },
        { "enableButtonDownImage", enableButtonDownImage_png, enableButtonDownImage_pngSize, 120, 129, true },
        { "editorLogoImage", editorLogoImage_png, editorLogoImage_pngSize, 150, 21, true },
        { "aboutLogoImage", aboutLogoImage_png, aboutLogoImage_pngSize, 150, 21, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decode (c.data, c.size);
        // ASSERT leaves the whole test on the first image that fails to decode, so later cases go
        // unchecked.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha);
    }
}

// Every pixel is either fully covered in all frames or clear in all frames, so whichever frame a
// widget draws replaces exactly what the face shows underneath, with no half-blended rim.
TEST (EditorImages, FramesShareOneOpaqueArea)
{
    for (const auto& strip : strips())
    {
        SCOPED_TRACE (strip.name);
        int opaque = 0;
        // Only frame 0's rows are walked; each other frame is checked at the same offset, one
        // frame height further down per frame.
        for (int y = 0; y < strip.frameHeight(); ++y)
            for (int x = 0; x < strip.image.getWidth(); ++x)
            {
                const auto alpha = strip.image.getPixelAt (x, y).getAlpha();
                ASSERT_TRUE (alpha == 0 || alpha == 255) << "alpha " << int (alpha) << " at (" << x << ", " << y << ")";
                for (int f = 1; f < strip.frames; ++f)
                    ASSERT_EQ (strip.image.getPixelAt (x, y + f * strip.frameHeight()).getAlpha(), alpha)
                        << "frame " << f << " at (" << x << ", " << y << ")";
                opaque += alpha == 255 ? 1 : 0;
            }
        // At least one opaque pixel is needed, or an entirely clear strip would pass.
        EXPECT_GT (opaque, 0);
    }
}

TEST (EditorImages, NeighbouringFramesDiffer)
{
    for (const auto& strip : strips())
    {
        SCOPED_TRACE (strip.name);
        // Only neighbours are compared, so the knob gets 127 checks and two identical frames that
        // are not adjacent would still pass.
        for (int f = 1; f < strip.frames; ++f)
            EXPECT_FALSE (samePixels (strip.frame (f - 1), strip.frame (f))) << "frames " << f - 1 << " and " << f;
    }
}

// The face carries each control's first frame exactly where the editor draws the widget.
TEST (EditorImages, FaceShowsEveryControlAtItsWidget)
{
    // The face has no alpha, so drawing any region of it covers every pixel beneath.
    const auto face = decode (EditorResources::ampFaceImage_png, EditorResources::ampFaceImage_pngSize);
    const auto all = strips();
    struct Case
    {
        const char* strip;
        int x, y;
    };
    const Case cases[] = {
        { "knob", 28, 29 },   { "knob", 136, 29 },  { "knob", 248, 29 },  { "knob", 360, 29 },
        { "knob", 28, 161 },  { "knob", 136, 161 }, { "knob", 248, 161 }, { "knob", 360, 161 },
        { "switch", 119, 124 }, { "switch", 230, 124 }, { "switch", 343, 124 }, { "switch", 230, 255 },
        { "boost LED", 66, 298 }, { "activity LED", 379, 298 },
        { "boost foot switch", 38, 443 }, { "bypass foot switch", 343, 443 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.strip << " at (" << c.x << ", " << c.y << ")");
        const auto first = stripNamed (all, c.strip).frame (0);
        // The region of the face under the widget: for the knob at (28, 29) it spans x 28 to 128
        // and y 29 to 128.
        const auto under = face.getClippedImage ({ c.x, c.y, first.getWidth(), first.getHeight() });

        // Left uncleared, because the opaque face region drawn first covers it entirely.
        juce::Image drawn (juce::Image::RGB, first.getWidth(), first.getHeight(), false);
        {
            juce::Graphics g (drawn);
            g.drawImageAt (under, 0, 0);
            // The frame drawn over the face leaves the region unchanged only if every opaque pixel
            // matches the face.
            g.drawImageAt (first, 0, 0);
        }
        juce::Point<int> at;
        // Converting the face region to RGB drops its alpha channel, so both sides are compared in
        // the same format.
        EXPECT_TRUE (samePixels (drawn, under.convertedToFormat (juce::Image::RGB), &at)) << "differs at " << at.toString();
    }
}

// Clockwise from straight up, in degrees, of the centre of the pointer's light pixels.
double pointerAngle (const juce::Image& frame)
{
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (const auto p = frame.getPixelAt (x, y); p.getAlpha() == 255 && p.getPerceivedBrightness() > 0.7f)
            {
                // Offsets are measured from the frame centre, counting each pixel at its middle.
                sumX += x + 0.5 - frame.getWidth() * 0.5;
                sumY += y + 0.5 - frame.getHeight() * 0.5;
                ++count;
            }
    // More than 20 bright opaque pixels are required, so that a few stray highlights cannot decide
    // the angle.
    EXPECT_GT (count, 20);
    // Image y grows downward, so `-sumY` points up. A pointer straight up gives atan2 (0,
    // positive) = 0, and one pointing right gives 90.
    return juce::radiansToDegrees (std::atan2 (sumX, -sumY));
}

TEST (EditorImages, KnobPointerTurnsClockwiseThroughThreeQuarters)
{
    const auto all = strips();
    const auto& knob = stripNamed (all, "knob");
    struct Case
    {
        int frame;
        double degrees;
    };
    // The pointer turns 270 degrees over 127 steps, about 2.126 per frame: frame 32 gives 32 ×
    // 2.126 − 135 ≈ −67, and frame 64 gives ≈ 1.1.
    const Case cases[] = { { 0, -135.0 }, { 32, -67.0 }, { 64, 1.1 }, { 96, 69.1 }, { 127, 135.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "frame " << c.frame);
        EXPECT_NEAR (pointerAngle (knob.frame (c.frame)), c.degrees, 3.0);
    }
}

// How far below the frame centre the pixels lie, on average, in which a frame differs from another.
double differenceHeight (const juce::Image& frame, const juce::Image& other)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (frame.getPixelAt (x, y) != other.getPixelAt (x, y))
            {
                sum += y + 0.5 - frame.getHeight() * 0.5;
                ++count;
            }
    EXPECT_GT (count, 0);
    // Zero is returned when nothing differs, but the EXPECT above has already failed in that case.
    return count > 0 ? sum / count : 0.0;
}

// Compared with the centred lever, frame 0 changes the lower half and frame 2 the upper half.
TEST (EditorImages, SwitchFramesGoLeverDownCentreUp)
{
    const auto all = strips();
    const auto& lever = stripNamed (all, "switch");
    // The switch frames are 38 rows, so the centre is at 19. A difference averaging more than 5
    // rows below it counts as the lower half.
    EXPECT_GT (differenceHeight (lever.frame (0), lever.frame (1)), 5.0);
    EXPECT_LT (differenceHeight (lever.frame (2), lever.frame (1)), -5.0);
}

enum class Lamp
{
    grey,
    amber,
    red
};

// The average colour of the lens at the frame centre.
Lamp lampColour (const juce::Image& frame)
{
    float r = 0, g = 0, b = 0;
    float count = 0;
    // For a 41 × 42 LED frame, the centre is (20.5, 21).
    const auto c = frame.getBounds().toFloat().getCentre();
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (c.getDistanceFrom (juce::Point<int> (x, y).toFloat() + juce::Point<float> (0.5f, 0.5f)) < 4.5f)
            {
                const auto p = frame.getPixelAt (x, y);
                r += p.getFloatRed();
                g += p.getFloatGreen();
                b += p.getFloatBlue();
                ++count;
            }
    const auto average = juce::Colour::fromFloatRGBA (r / count, g / count, b / count, 1.0f);
    // A low saturation means the lens is unlit, whatever its hue.
    if (average.getSaturation() < 0.2f)
        return Lamp::grey;
    const auto hue = average.getHue() * 360.0f;
    // getHue is a fraction of the colour wheel. A saturated hue outside both bands, such as green,
    // also reads as grey, so it fails the lit cases.
    return hue > 25.0f && hue < 55.0f ? Lamp::amber : (hue < 15.0f || hue > 345.0f ? Lamp::red : Lamp::grey);
}

TEST (EditorImages, LedFramesShowOffAmberAndRed)
{
    const auto all = strips();
    struct Case
    {
        const char* strip;
        int frame;
        Lamp lamp;
    };
    const Case cases[] = {
        { "boost LED", 0, Lamp::grey },    { "boost LED", 1, Lamp::red },
        { "activity LED", 0, Lamp::grey }, { "activity LED", 1, Lamp::amber }, { "activity LED", 2, Lamp::red },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.strip << " frame " << c.frame);
        EXPECT_EQ (lampColour (stripNamed (all, c.strip).frame (c.frame)), c.lamp);
    }
}
} // namespace
