#include "PedalArt.h"

#include "PedalGeometry.h"

using namespace PedalGeometry;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Pointer angle of knob frame k, clockwise from straight up: 270 degrees in all.
float knobAngle (int frame)
{
    return (static_cast<float> (frame) / static_cast<float> (knobFrames - 1) - 0.5f) * 1.5f * pi;
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float angle)
{
    const auto centre = area.getCentre();
    g.setColour (juce::Colour (0xff202020));
    g.fillEllipse (juce::Rectangle<float> (60.0f, 60.0f).withCentre (centre));
    g.setColour (juce::Colours::white);
    const juce::Line<float> pointer (centre, centre.getPointOnCircumference (28.0f, angle));
    g.drawLine (pointer, 3.0f);
}

void drawSwitch (juce::Graphics& g, juce::Rectangle<float> area, int position)
{
    g.setColour (juce::Colour (0xff808080));
    g.fillEllipse (area.withSizeKeepingCentre (14.0f, 14.0f));
    const float leverY = area.getBottom() - 6.0f - static_cast<float> (position) * (area.getHeight() - 12.0f) * 0.5f;
    g.setColour (juce::Colour (0xffd0d0d0));
    g.fillRect (juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ area.getCentreX(), leverY }));
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (area.withSizeKeepingCentre (16.0f, 16.0f));
}

void drawFootSwitch (juce::Graphics& g, juce::Rectangle<float> area, const ArtFonts& fonts, const juce::String& caption, bool pressed)
{
    g.setColour (juce::Colour (pressed ? 0xff909090 : 0xffc0c0c0));
    g.fillEllipse (area.withSizeKeepingCentre (pressed ? 56.0f : 60.0f, pressed ? 56.0f : 60.0f).translated (0.0f, -14.0f));
    g.setColour (juce::Colours::white);
    g.setFont (fonts.labelFont (16.0f));
    g.drawText (caption, area.removeFromBottom (24.0f), juce::Justification::centred);
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, const ArtFonts& fonts)
{
    g.setColour (juce::Colours::white);
    g.setFont (fonts.displayFont (20.0f));
    g.drawText ("Orvanel", area, juce::Justification::centred);
}

juce::Image strip (int width, int height, int frames)
{
    return juce::Image (juce::Image::ARGB, width, height * frames, true);
}

juce::Rectangle<float> frameArea (int width, int height, int frame)
{
    return juce::Rectangle<int> (0, frame * height, width, height).toFloat();
}

juce::Rectangle<float> spotArea (Spot spot, int width, int height)
{
    return juce::Rectangle<int> (spot.x, spot.y, width, height).toFloat();
}

const juce::Colour ledColours[] { juce::Colour (0xff505050), juce::Colour (0xffffa000), juce::Colour (0xffe01010) };

juce::Image drawFace (const ArtFonts& fonts)
{
    juce::Image face (juce::Image::RGB, faceWidth, faceHeight, true);
    juce::Graphics g (face);
    g.fillAll (juce::Colour (0xff30343c));

    for (auto spot : knobSpots)
        drawKnob (g, spotArea (spot, knobWidth, knobHeight), knobAngle (0));
    for (auto spot : switchSpots)
        drawSwitch (g, spotArea (spot, switchWidth, switchHeight), 0);
    drawLed (g, spotArea (boostLedSpot, ledWidth, ledHeight), ledColours[0]);
    drawLed (g, spotArea (activityLedSpot, ledWidth, ledHeight), ledColours[0]);
    drawFootSwitch (g, spotArea (boostFootSpot, footWidth, footHeight), fonts, "BOOST", false);
    drawFootSwitch (g, spotArea (bypassFootSpot, footWidth, footHeight), fonts, "BYPASS", false);

    g.setColour (juce::Colours::white);
    g.setFont (fonts.displayFont (40.0f));
    g.drawText ("Kelvorn", juce::Rectangle<int> (0, 380, faceWidth, 50), juce::Justification::centred);
    return face;
}
} // namespace

std::vector<ArtImage> drawPedalArt (const ArtFonts& fonts)
{
    std::vector<ArtImage> images;
    images.push_back ({ "ampFaceImage", drawFace (fonts), 1 });

    auto knobs = strip (knobWidth, knobHeight, knobFrames);
    {
        juce::Graphics g (knobs);
        for (int frame = 0; frame < knobFrames; ++frame)
            drawKnob (g, frameArea (knobWidth, knobHeight, frame), knobAngle (frame));
    }
    images.push_back ({ "knobStripImage", knobs, knobFrames });

    auto switches = strip (switchWidth, switchHeight, switchFrames);
    {
        juce::Graphics g (switches);
        for (int frame = 0; frame < switchFrames; ++frame)
            drawSwitch (g, frameArea (switchWidth, switchHeight, frame), frame);
    }
    images.push_back ({ "switchStripImage", switches, switchFrames });

    for (int frames : { 2, 3 })
    {
        auto leds = strip (ledWidth, ledHeight, frames);
        juce::Graphics g (leds);
        for (int frame = 0; frame < frames; ++frame)
            drawLed (g, frameArea (ledWidth, ledHeight, frame), ledColours[frames == 2 ? frame * 2 : frame]);
        images.push_back ({ frames == 2 ? "boostLedImage" : "activityLedImage", leds, frames });
    }

    for (auto [name, caption] : { std::pair<const char*, const char*> { "boost", "BOOST" }, { "enable", "BYPASS" } })
        for (bool pressed : { false, true })
        {
            juce::Image button (juce::Image::ARGB, footWidth, footHeight, true);
            juce::Graphics g (button);
            drawFootSwitch (g, button.getBounds().toFloat(), fonts, caption, pressed);
            images.push_back ({ juce::String (name) + (pressed ? "ButtonDownImage" : "ButtonNormalImage"), button, 1 });
        }

    for (auto name : { "editorLogoImage", "aboutLogoImage" })
    {
        juce::Image logo (juce::Image::ARGB, logoWidth, logoHeight, true);
        juce::Graphics g (logo);
        drawLogo (g, logo.getBounds().toFloat(), fonts);
        images.push_back ({ name, logo, 1 });
    }
    return images;
}
