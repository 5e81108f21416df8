// The pedal's pictures: one design, drawn from code.
//
// Design. A bass pedal in dark petrol powder coat with cream print and copper accents:
//   enclosure  rounded corners (radius 16), a 7-pixel bevelled rim lit from the top left
//   plate      flat petrol 0xff203138 around every control, shaded along the rim; knob scales,
//              labels and the input/output marks printed in cream 0xffe8e1cf, switch and LED
//              legends in pale copper 0xffd8a677
//   plaque     a recessed panel in the deck colour between the LEDs: "Kelvorn" in a copper
//              gradient (0xffeab47a to 0xffc8874a darkened) over a dark engraving shadow
//   deck       a recessed, darker panel (0xff1a282e) carrying the two foot switches and the
//              maker's copper ring mark
//   knobs      black, 50 pixels across: a knurled skirt (48 ridges) under a satin cap, a cream
//              pointer; 128 frames from -135 degrees (lower left) through 0 (up) to +135 degrees
//   switches   chrome bat levers on hex nuts; frames lever down, centred, up
//   LEDs       5.5-pixel lenses in chrome bezels; off grey, amber and red with a soft halo
//   foot       chrome stomp buttons on hex nuts, caption printed below; pressed sits lower and darker
//   logos      "Orvanel" beside the copper ring, on transparency: cream under the face, light
//              copper in the about panel
//   type       Open Sans ExtraBold for names, Open Sans Condensed Bold for everything printed
//
// Seams. Every control is drawn over the flat colour it sits on (plate or deck), then each pixel
// that equals that colour in every frame is made transparent; the rest is opaque. The face gets
// frame 0 stamped at the control's place, so any frame the widget draws replaces exactly the pixels
// frame 0 put there. The face is checked to be flat under every control's opaque area, so nothing
// printed on it (scales, labels) is ever covered.
#include "PedalArt.h"

#include "PedalGeometry.h"

#include <cmath>
#include <stdexcept>

using namespace PedalGeometry;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Palette.
const juce::Colour editorBackground (0xff23262e); // the editor paints it around the face
const juce::Colour plate (0xff203138);
const juce::Colour deck (0xff1a282e);
const juce::Colour rimLight (0xff4f6870);
const juce::Colour rimDark (0xff0b1114);
const juce::Colour print (0xffe8e1cf);
const juce::Colour legend (0xffd8a677);
const juce::Colour copper (0xffc8874a);
const juce::Colour copperLight (0xffeab47a);
const juce::Colour engraving (0xff0e171b);
const juce::Colour chromeLight (0xffeef1f4);
const juce::Colour chromeMid (0xff9aa1a9);
const juce::Colour chromeDark (0xff3c4148);
const juce::Colour knobBlack (0xff121315);

// Enclosure and deck.
constexpr float cornerRadius = 16.0f, rimWidth = 7.0f;
constexpr float deckTop = 428.0f, deckInset = 34.0f, deckBottomInset = 22.0f;

// Knob picture, relative to the frame centre.
constexpr float knobRadius = 25.0f, capRadius = 18.5f, pointerInner = 5.0f, pointerOuter = 23.5f;
constexpr int knurlRidges = 48;
constexpr float knobSweep = 1.5f * pi; // 270 degrees
constexpr float scaleInner = 33.0f, scaleOuter = 36.0f, scaleMajorOuter = 38.5f;
constexpr float labelTop = 31.0f;

// Pointer angle of knob frame k, clockwise from straight up.
float knobAngle (int frame)
{
    return (static_cast<float> (frame) / static_cast<float> (knobFrames - 1) - 0.5f) * knobSweep;
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

// A soft shadow of a disc, built from a few translucent discs so its extent is known exactly.
void discShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float drop, float strength)
{
    constexpr int layers = 5;
    for (int i = 0; i < layers; ++i)
    {
        const float r = radius + spread * (1.0f - static_cast<float> (i) / layers);
        g.setColour (juce::Colours::black.withAlpha (strength / layers));
        g.fillEllipse (circle (centre.translated (0.0f, drop), r));
    }
}

juce::Path hexagon (juce::Point<float> centre, float radius, float rotation)
{
    juce::Path hex;
    hex.addPolygon (centre, 6, radius, rotation);
    return hex;
}

juce::ColourGradient litFromTopLeft (juce::Rectangle<float> area, juce::Colour light, juce::Colour dark)
{
    return { light, area.getTopLeft(), dark, area.getBottomRight(), false };
}

// Polished metal: a bright and a dark band across the part, as a curved surface mirrors a room.
juce::ColourGradient chrome (juce::Rectangle<float> area)
{
    juce::ColourGradient metal (chromeLight, area.getTopLeft(), chromeMid, area.getBottomRight(), false);
    metal.addColour (0.38, juce::Colour (0xffc3c8ce));
    metal.addColour (0.52, chromeDark);
    metal.addColour (0.8, chromeMid);
    return metal;
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour,
               juce::Rectangle<float> area, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

//==============================================================================
// Controls. Each draws into the frame-sized area it is given.

void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float angle)
{
    const auto c = area.getCentre();
    discShadow (g, c, knobRadius, 4.0f, 2.0f, 0.55f);

    // Skirt: ridges turn with the knob, the light does not.
    g.setColour (knobBlack);
    g.fillEllipse (circle (c, knobRadius));
    for (int i = 0; i < knurlRidges; ++i)
    {
        const float a = angle + 2.0f * pi * static_cast<float> (i) / knurlRidges;
        g.setColour (juce::Colour (0xff34373c));
        g.drawLine ({ c.getPointOnCircumference (capRadius + 1.0f, a), c.getPointOnCircumference (knobRadius - 0.6f, a) }, 1.1f);
    }
    g.setGradientFill (litFromTopLeft (circle (c, knobRadius), juce::Colours::white.withAlpha (0.16f), juce::Colours::black.withAlpha (0.35f)));
    g.fillEllipse (circle (c, knobRadius));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (circle (c, knobRadius - 0.5f), 1.0f);

    // Cap: satin black with a soft sheen and a lit rim.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (circle (c.translated (0.0f, 1.0f), capRadius + 0.5f));
    juce::ColourGradient sheen (juce::Colour (0xff4b4f56), c.translated (-7.0f, -9.0f), juce::Colour (0xff17181b), c.translated (6.0f, 12.0f), true);
    sheen.addColour (0.55, juce::Colour (0xff24262a));
    g.setGradientFill (sheen);
    g.fillEllipse (circle (c, capRadius));
    for (float r = 4.0f; r < capRadius - 1.0f; r += 2.5f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.025f));
        g.drawEllipse (circle (c, r), 0.8f);
    }
    g.setGradientFill (litFromTopLeft (circle (c, capRadius), juce::Colours::white.withAlpha (0.35f), juce::Colours::transparentWhite));
    g.drawEllipse (circle (c, capRadius - 0.5f), 1.0f);

    // Pointer, with a dark groove beside it so it reads at any angle.
    const juce::Line<float> pointer (c.getPointOnCircumference (pointerInner, angle), c.getPointOnCircumference (pointerOuter, angle));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawLine (pointer.withShortenedStart (-0.5f), 4.6f);
    g.setColour (print);
    g.drawLine (pointer, 2.6f);
}

void drawSwitch (juce::Graphics& g, juce::Rectangle<float> area, int position)
{
    const auto c = area.getCentre();
    discShadow (g, c, 8.5f, 2.5f, 1.5f, 0.5f);

    const auto nut = hexagon (c, 9.0f, pi / 6.0f);
    g.setGradientFill (chrome (nut.getBounds()));
    g.fillPath (nut);
    g.setColour (rimDark.withAlpha (0.8f));
    g.strokePath (nut, juce::PathStrokeType (0.8f));
    g.setGradientFill (litFromTopLeft (circle (c, 5.5f), chromeDark, chromeLight));
    g.fillEllipse (circle (c, 5.5f));
    g.setColour (juce::Colour (0xff202327));
    g.fillEllipse (circle (c, 3.8f));

    // The bat: straight at the viewer in the centre, tilted 15 pixels up or down otherwise.
    const float reach = position == 1 ? 0.0f : (position == 2 ? -13.5f : 13.5f);
    const auto tip = c.translated (0.0f, reach);
    if (position != 1)
    {
        juce::Path lever;
        lever.addLineSegment ({ c, tip }, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (lever, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), juce::AffineTransform::translation (1.5f, 1.5f));
        g.setGradientFill ({ chromeLight, c.translated (-2.5f, 0.0f), chromeDark, c.translated (2.5f, 0.0f), false });
        g.strokePath (lever, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const float ball = position == 1 ? 4.6f : 3.6f;
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (circle (tip.translated (1.2f, 1.5f), ball));
    g.setGradientFill ({ chromeLight, tip.translated (-ball * 0.5f, -ball * 0.6f), chromeDark, tip.translated (ball, ball), true });
    g.fillEllipse (circle (tip, ball));
}

enum class LedState
{
    off,
    amber,
    red
};

void drawLed (juce::Graphics& g, juce::Rectangle<float> area, LedState state)
{
    const auto c = area.getCentre();
    constexpr float bezel = 8.0f, lens = 5.5f, halo = 16.0f;

    if (state != LedState::off)
    {
        const auto glow = state == LedState::red ? juce::Colour (0xffff3322) : juce::Colour (0xffffa630);
        juce::ColourGradient haloFill (glow.withAlpha (0.45f), c, glow.withAlpha (0.0f), c.translated (halo, 0.0f), true);
        haloFill.addColour (0.4, glow.withAlpha (0.18f));
        g.setGradientFill (haloFill);
        g.fillEllipse (circle (c, halo));
    }
    discShadow (g, c, bezel, 2.0f, 1.2f, 0.5f);
    g.setGradientFill (chrome (circle (c, bezel)));
    g.fillEllipse (circle (c, bezel));
    g.setColour (juce::Colour (0xff15181b));
    g.fillEllipse (circle (c, lens + 1.0f));

    juce::Colour core, edge;
    switch (state)
    {
        case LedState::off:   core = juce::Colour (0xff6d7074); edge = juce::Colour (0xff303236); break;
        case LedState::amber: core = juce::Colour (0xfffff0b0); edge = juce::Colour (0xffe08a10); break;
        case LedState::red:   core = juce::Colour (0xffffc0a8); edge = juce::Colour (0xffd01810); break;
    }
    g.setGradientFill ({ core, c.translated (-1.0f, -1.5f), edge, c.translated (lens, lens), true });
    g.fillEllipse (circle (c, lens));
    g.setColour (juce::Colours::white.withAlpha (state == LedState::off ? 0.35f : 0.7f));
    g.fillEllipse (circle (c.translated (-1.8f, -2.0f), 1.4f));
}

void drawFootSwitch (juce::Graphics& g, juce::Rectangle<float> area, const ArtFonts& fonts, const juce::String& caption, bool pressed)
{
    const auto c = area.getCentre().withY (area.getY() + 50.0f);
    discShadow (g, c, 30.0f, 5.0f, 3.0f, 0.6f);

    // Hex nut and washer.
    const auto nut = hexagon (c, 33.0f, 0.0f);
    g.setGradientFill (chrome (nut.getBounds()));
    g.fillPath (nut);
    g.setColour (rimDark);
    g.strokePath (nut, juce::PathStrokeType (1.0f));
    g.setGradientFill (litFromTopLeft (circle (c, 25.0f), chromeDark, chromeLight));
    g.fillEllipse (circle (c, 25.0f));
    g.setGradientFill (litFromTopLeft (circle (c, 22.5f), chromeLight, chromeMid.darker (0.4f)));
    g.fillEllipse (circle (c, 22.5f));

    // The stomp cap: a chrome dome that sinks and darkens when pressed.
    const float sink = pressed ? 1.5f : 0.0f;
    const auto cap = c.translated (0.0f, sink);
    const float capR = pressed ? 16.5f : 17.5f;
    g.setColour (juce::Colours::black.withAlpha (pressed ? 0.35f : 0.6f));
    g.fillEllipse (circle (cap.translated (0.0f, pressed ? 0.8f : 2.5f), capR + 0.5f));
    juce::ColourGradient dome (pressed ? chromeMid : chromeLight, cap.translated (-6.0f, -7.0f), pressed ? juce::Colour (0xff2c3035) : chromeDark,
                               cap.translated (capR, capR), true);
    dome.addColour (0.45, pressed ? juce::Colour (0xff60666e) : chromeMid);
    g.setGradientFill (dome);
    g.fillEllipse (circle (cap, capR));
    g.setColour (rimDark.withAlpha (0.7f));
    g.drawEllipse (circle (cap, capR), 0.8f);
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.25f : 0.6f));
    g.fillEllipse (circle (cap.translated (-5.5f, -6.5f), 3.0f));

    drawText (g, caption, fonts.labelFont (17.0f).withExtraKerningFactor (0.08f), print,
              { area.getX(), area.getY() + 96.0f, area.getWidth(), 20.0f }, juce::Justification::centred);
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, const ArtFonts& fonts, juce::Colour text)
{
    const auto ring = circle ({ area.getX() + 33.0f, area.getCentreY() }, 7.0f);
    g.setColour (copper);
    g.drawEllipse (ring, 2.4f);
    g.setColour (copperLight);
    g.fillEllipse (ring.withSizeKeepingCentre (3.0f, 3.0f));
    drawText (g, "Orvanel", fonts.displayFont (18.0f).withExtraKerningFactor (0.06f), text,
              area.withTrimmedLeft (46.0f).withTrimmedRight (8.0f), juce::Justification::centredLeft);
}

//==============================================================================
// Film strips and the flat-colour keying that makes them seamless.

juce::Rectangle<float> frameArea (int width, int height, int frame)
{
    return juce::Rectangle<int> (0, frame * height, width, height).toFloat();
}

// Pixels that show the background in every frame become transparent, the rest opaque.
void keyOut (juce::Image& strip, int frames, juce::Colour background)
{
    const int frameHeight = strip.getHeight() / frames;
    const auto key = background.getARGB();
    juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
        {
            bool showsControl = false;
            for (int f = 0; f < frames && ! showsControl; ++f)
                showsControl = pixels.getPixelColour (x, y + f * frameHeight).getARGB() != key;
            if (! showsControl)
                for (int f = 0; f < frames; ++f)
                    pixels.setPixelColour (x, y + f * frameHeight, juce::Colours::transparentBlack);
        }
}

template <typename Draw>
juce::Image drawStrip (int width, int height, int frames, juce::Colour background, Draw draw)
{
    juce::Image strip (juce::Image::ARGB, width, height * frames, false);
    {
        juce::Graphics g (strip);
        g.fillAll (background);
        for (int frame = 0; frame < frames; ++frame)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (frameArea (width, height, frame).toNearestInt());
            draw (g, frameArea (width, height, frame), frame);
        }
    }
    keyOut (strip, frames, background);
    return strip;
}

juce::Image frameOf (const juce::Image& strip, int frames, int frame)
{
    const int height = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, frame * height, strip.getWidth(), height });
}

// Puts a control's first frame on the face, after making sure it hides nothing printed there.
void mount (juce::Image& face, const juce::Image& picture, Spot spot, juce::Colour background, const char* what)
{
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt (x, y).getAlpha() != 0 && face.getPixelAt (spot.x + x, spot.y + y) != background)
                throw std::runtime_error (std::string (what) + " at (" + std::to_string (spot.x) + ", "
                                          + std::to_string (spot.y) + ") would cover face pixel (" + std::to_string (spot.x + x)
                                          + ", " + std::to_string (spot.y + y) + ")");
    juce::Graphics g (face);
    g.drawImageAt (picture, spot.x, spot.y);
}

//==============================================================================
// The face.

constexpr std::array<const char*, 8> knobNames { "Gain", "Dyna 1", "Dyna 2", "Level", "Bass", "EQ1", "EQ2", "Treble" };

// Legends of the four three-position switches, lever up (value 1), centred, down (value 0).
struct SwitchLegend
{
    const char* up;
    const char* centre;
    const char* down;
};

constexpr std::array<SwitchLegend, 4> switchLegends { {
    { "RC", "SOFT", "HARD" },         // gain circuit: filter network, feedback soft clip, hard clip
    { "COMP", "SOFT LIM", "FB LIM" }, // dynamics: compressor, soft limiter, feedback limiter
    { "AMP 3", "AMP 2", "AMP 1" },    // the amp switch's three remembered amplifier and cabinet pairs
    { "4-BAND", "SWEEP", "SPLIT" },   // tone: four-band, sweepable mid, band-split filter
} };

void drawEnclosure (juce::Graphics& g)
{
    const auto bounds = juce::Rectangle<int> (faceWidth, faceHeight).toFloat();
    g.fillAll (editorBackground);

    g.setGradientFill (litFromTopLeft (bounds, rimLight, rimDark));
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (rimDark);
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerRadius, 1.0f);

    const auto top = bounds.reduced (rimWidth);
    g.setGradientFill (litFromTopLeft (top, rimDark, rimLight.withAlpha (0.9f)));
    g.fillRoundedRectangle (top.expanded (1.0f), cornerRadius - rimWidth + 1.0f);
    g.setColour (plate);
    g.fillRoundedRectangle (top, cornerRadius - rimWidth);

    // The rim stands proud of the plate: a narrow shade along the plate's top and left edges.
    constexpr int shadeSteps = 6;
    for (int i = 0; i < shadeSteps; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        g.drawRoundedRectangle (top.withTrimmedRight (-4.0f).withTrimmedBottom (-4.0f).reduced (static_cast<float> (i) + 0.5f),
                                cornerRadius - rimWidth, 1.0f);
    }
}

// A pressed-in panel: its wall dark above and lit below.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> well, float radius)
{
    g.setGradientFill ({ rimDark, well.getTopLeft(), rimLight.withAlpha (0.8f), well.getBottomLeft(), false });
    g.fillRoundedRectangle (well.expanded (1.5f), radius + 1.5f);
    g.setColour (deck);
    g.fillRoundedRectangle (well, radius);
}

void drawScrew (juce::Graphics& g, juce::Point<float> c)
{
    discShadow (g, c, 4.5f, 1.5f, 1.0f, 0.5f);
    g.setGradientFill (chrome (circle (c, 4.5f)));
    g.fillEllipse (circle (c, 4.5f));
    g.setColour (juce::Colour (0xff2a2e33));
    g.drawLine ({ c.translated (-3.0f, -1.5f), c.translated (3.0f, 1.5f) }, 1.2f);
}

void drawKnobScale (juce::Graphics& g, juce::Point<float> c)
{
    constexpr int steps = 10;
    for (int i = 0; i <= steps; ++i)
    {
        const float a = (static_cast<float> (i) / steps - 0.5f) * knobSweep;
        const bool major = i % 5 == 0;
        g.setColour (print.withAlpha (major ? 0.95f : 0.6f));
        g.drawLine ({ c.getPointOnCircumference (scaleInner, a), c.getPointOnCircumference (major ? scaleMajorOuter : scaleOuter, a) },
                    major ? 1.8f : 1.2f);
    }
}

void drawSwitchLegend (juce::Graphics& g, juce::Rectangle<float> switchArea, const SwitchLegend& text, const ArtFonts& fonts)
{
    const auto font = fonts.labelFont (10.0f).withExtraKerningFactor (0.06f);
    const auto c = switchArea.getCentre();
    drawText (g, text.up, font, legend, juce::Rectangle<float> (60.0f, 10.0f).withCentre (c.translated (0.0f, -24.0f)), juce::Justification::centred);
    drawText (g, text.down, font, legend, juce::Rectangle<float> (60.0f, 10.0f).withCentre (c.translated (0.0f, 24.0f)), juce::Justification::centred);
    drawText (g, text.centre, font, legend, juce::Rectangle<float> (switchArea.getRight() + 1.0f, c.y - 5.0f, 60.0f, 10.0f), juce::Justification::centredLeft);
}

void drawName (juce::Graphics& g, const ArtFonts& fonts)
{
    const juce::Rectangle<float> plaque (128.0f, 313.0f, faceWidth - 256.0f, 66.0f);
    drawRecess (g, plaque, 5.0f);

    const auto area = plaque.withHeight (46.0f);
    const auto font = fonts.displayFont (46.0f).withExtraKerningFactor (0.02f);
    drawText (g, "Kelvorn", font, engraving, area.translated (0.0f, 1.5f), juce::Justification::centred);
    g.setFont (font);
    g.setGradientFill ({ copperLight, area.getTopLeft().translated (0.0f, 8.0f), copper.darker (0.3f), area.getBottomLeft(), false });
    g.drawText ("Kelvorn", area, juce::Justification::centred, false);

    drawText (g, "BASS AMPLIFIER", fonts.labelFont (11.0f).withExtraKerningFactor (0.45f), print.withAlpha (0.8f),
              plaque.withTrimmedTop (46.0f).withHeight (13.0f), juce::Justification::centred);
}

juce::Image drawFace (const ArtFonts& fonts, const juce::Image& knobs, const juce::Image& switches, const juce::Image& boostLed,
                      const juce::Image& activityLed, const juce::Image& boostFoot, const juce::Image& bypassFoot)
{
    juce::Image face (juce::Image::RGB, faceWidth, faceHeight, false);
    {
        juce::Graphics g (face);
        drawEnclosure (g);
        drawRecess (g, { deckInset, deckTop, faceWidth - 2.0f * deckInset, faceHeight - deckTop - deckBottomInset }, 6.0f);
        for (auto c : { juce::Point<float> (22.0f, 22.0f), { faceWidth - 22.0f, 22.0f }, { 22.0f, faceHeight - 22.0f }, { faceWidth - 22.0f, faceHeight - 22.0f } })
            drawScrew (g, c);

        const auto labelFont = fonts.labelFont (13.0f).withExtraKerningFactor (0.04f);
        for (size_t i = 0; i < knobSpots.size(); ++i)
        {
            const auto area = juce::Rectangle<int> (knobSpots[i].x, knobSpots[i].y, knobWidth, knobHeight).toFloat();
            drawKnobScale (g, area.getCentre());
            drawText (g, knobNames[i], labelFont, print, { area.getX(), area.getCentreY() + labelTop, area.getWidth(), 14.0f },
                      juce::Justification::centredTop);
        }
        for (size_t i = 0; i < switchSpots.size(); ++i)
            drawSwitchLegend (g, juce::Rectangle<int> (switchSpots[i].x, switchSpots[i].y, switchWidth, switchHeight).toFloat(),
                              switchLegends[i], fonts);
        drawName (g, fonts);

        // Where the cables go, printed along the top edge as on the real box; signal flows right to left.
        const auto edgeFont = fonts.labelFont (10.0f).withExtraKerningFactor (0.3f);
        const auto edgePrint = print.withAlpha (0.6f);
        drawText (g, "OUTPUT", edgeFont, edgePrint, { 50.0f, 14.0f, 120.0f, 12.0f }, juce::Justification::centredLeft);
        drawText (g, "INPUT", edgeFont, edgePrint, { faceWidth - 174.0f, 14.0f, 120.0f, 12.0f }, juce::Justification::centredRight);
        for (float tipX : { 40.0f, faceWidth - 50.0f })
        {
            juce::Path arrow;
            arrow.addTriangle (tipX, 20.0f, tipX + 6.0f, 16.5f, tipX + 6.0f, 23.5f);
            g.setColour (edgePrint);
            g.fillPath (arrow);
        }

        const auto ledFont = fonts.labelFont (10.0f).withExtraKerningFactor (0.06f);
        for (auto [spot, text] : { std::pair<Spot, const char*> { boostLedSpot, "BOOST" }, { activityLedSpot, "ON / DYN" } })
            drawText (g, text, ledFont, legend, { static_cast<float> (spot.x) - 20.0f, static_cast<float> (spot.y + ledHeight) - 4.0f, ledWidth + 40.0f, 10.0f },
                      juce::Justification::centred);

        // The maker's mark in the middle of the deck.
        const juce::Point<float> mark (faceWidth * 0.5f, 492.0f);
        g.setColour (copper.withAlpha (0.7f));
        g.drawEllipse (circle (mark, 9.0f), 2.4f);
        g.fillEllipse (circle (mark, 2.0f));
        const auto maker = fonts.labelFont (11.0f).withExtraKerningFactor (0.5f);
        drawText (g, "ORVANEL", maker, print.withAlpha (0.55f), { 160.0f, 510.0f, faceWidth - 320.0f, 14.0f }, juce::Justification::centred);
    }

    for (auto spot : knobSpots)
        mount (face, frameOf (knobs, knobFrames, 0), spot, plate, "a knob");
    for (auto spot : switchSpots)
        mount (face, frameOf (switches, switchFrames, 0), spot, plate, "a switch");
    mount (face, frameOf (boostLed, 2, 0), boostLedSpot, plate, "the boost LED");
    mount (face, frameOf (activityLed, 3, 0), activityLedSpot, plate, "the activity LED");
    mount (face, boostFoot, boostFootSpot, deck, "the boost foot switch");
    mount (face, bypassFoot, bypassFootSpot, deck, "the bypass foot switch");
    return face;
}

// A foot switch's two pictures share one keying, so the pressed one covers the normal one exactly.
std::pair<juce::Image, juce::Image> drawFootSwitchPair (const ArtFonts& fonts, const juce::String& caption)
{
    const auto pair = drawStrip (footWidth, footHeight, 2, deck, [&] (juce::Graphics& g, juce::Rectangle<float> area, int frame) {
        drawFootSwitch (g, area, fonts, caption, frame == 1);
    });
    return { frameOf (pair, 2, 0).createCopy(), frameOf (pair, 2, 1).createCopy() };
}

juce::Image drawLogoImage (const ArtFonts& fonts, juce::Colour text)
{
    juce::Image logo (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (logo);
    drawLogo (g, logo.getBounds().toFloat(), fonts, text);
    return logo;
}
} // namespace

std::vector<ArtImage> drawPedalArt (const ArtFonts& fonts)
{
    const auto knobs = drawStrip (knobWidth, knobHeight, knobFrames, plate, [] (juce::Graphics& g, juce::Rectangle<float> area, int frame) {
        drawKnob (g, area, knobAngle (frame));
    });
    const auto switches = drawStrip (switchWidth, switchHeight, switchFrames, plate, [] (juce::Graphics& g, juce::Rectangle<float> area, int frame) {
        drawSwitch (g, area, frame);
    });
    const auto boostLed = drawStrip (ledWidth, ledHeight, 2, plate, [] (juce::Graphics& g, juce::Rectangle<float> area, int frame) {
        drawLed (g, area, frame == 0 ? LedState::off : LedState::red);
    });
    const auto activityLed = drawStrip (ledWidth, ledHeight, 3, plate, [] (juce::Graphics& g, juce::Rectangle<float> area, int frame) {
        drawLed (g, area, static_cast<LedState> (frame));
    });
    const auto [boostUp, boostDown] = drawFootSwitchPair (fonts, "BOOST");
    const auto [bypassUp, bypassDown] = drawFootSwitchPair (fonts, "BYPASS");

    return {
        { "ampFaceImage", drawFace (fonts, knobs, switches, boostLed, activityLed, boostUp, bypassUp), 1 },
        { "knobStripImage", knobs, knobFrames },
        { "switchStripImage", switches, switchFrames },
        { "boostLedImage", boostLed, 2 },
        { "activityLedImage", activityLed, 3 },
        { "boostButtonNormalImage", boostUp, 1 },
        { "boostButtonDownImage", boostDown, 1 },
        { "enableButtonNormalImage", bypassUp, 1 },
        { "enableButtonDownImage", bypassDown, 1 },
        { "editorLogoImage", drawLogoImage (fonts, print), 1 },
        { "aboutLogoImage", drawLogoImage (fonts, copperLight), 1 },
    };
}
