// The embedded icon font is the published FontAwesome 4.7 and carries the preset bar's glyphs.
#include <EditorResources.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
class IconFont : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (FT_Init_FreeType (&library), 0);
        ASSERT_EQ (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (EditorResources::iconFontData_ttf),
                                       EditorResources::iconFontData_ttfSize, 0, &face),
                   0);
    }

    void TearDown() override
    {
        if (face != nullptr)
            FT_Done_Face (face);
        FT_Done_FreeType (library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F (IconFont, IsFontAwesomeFourSeven)
{
    EXPECT_EQ (EditorResources::iconFontData_ttfSize, 165548);
    EXPECT_STREQ (face->family_name, "FontAwesome");
    EXPECT_STREQ (face->style_name, "Regular");

    const std::string data (EditorResources::iconFontData_ttf, static_cast<size_t> (EditorResources::iconFontData_ttfSize));
    EXPECT_NE (data.find ("Version 4.7.0 2016"), std::string::npos);
}

TEST_F (IconFont, HasThePresetBarGlyphsAndNotOthers)
{
    struct Case
    {
        FT_ULong codePoint;
        bool present;
    };
    const Case cases[] = {
        { 0xf0d9, true },  // caret left: previous preset
        { 0xf0da, true },  // caret right: next preset
        { 0xf0c7, true },  // floppy disk: save
        { 0xf00d, true },  // cross: delete
        { 0xf01e, true },  // circular arrow: reset
        { 0xf500, false }, // past the 4.7 set: shows the check can fail
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "U+" << std::hex << c.codePoint);
        // The font maps unused code points to an empty glyph: a drawn icon has an outline.
        const auto glyph = FT_Get_Char_Index (face, c.codePoint);
        ASSERT_EQ (FT_Load_Glyph (face, glyph, FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ (glyph != 0 && face->glyph->outline.n_points > 0, c.present);
    }
}
} // namespace
