/*
 * Compares the pictures embedded in TamselArt with the sizes, borders and radii that the painting
 * code is built around. The first test walks one table against the name lists and the raw PNG
 * header bytes; the later ones decode a picture and sample its pixels. They share no state, since
 * each test decodes what it needs by resource name through the helpers at the top. A picture
 * redrawn with another radius, border or edge therefore fails here.
 */
#include "TamselArt.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// One expected row. Row i is compared with entry i of both TamselArt name lists, so a new picture
// has to go in at the same index as it has there.
struct Picture
{
    const char* resource;
    const char* file;
    int width, height;
    int colourType; // 2 RGB, 6 RGBA
};

// The pictures the painters expect, in table order.
const Picture pictures[] = {
    { "bezel_png", "bezel.png", 240, 180, 6 },
    { "button_down_png", "button_down.png", 200, 64, 6 },
    { "button_up_png", "button_up.png", 200, 64, 6 },
    { "console_plate_0_png", "console_plate_0.png", 512, 256, 2 },
    { "console_plate_1_png", "console_plate_1.png", 512, 256, 2 },
    { "console_plate_2_png", "console_plate_2.png", 1024, 512, 2 },
    { "console_plate_3_png", "console_plate_3.png", 512, 256, 2 },
    { "console_plate_4_png", "console_plate_4.png", 512, 256, 2 },
    { "console_plate_5_png", "console_plate_5.png", 512, 256, 2 },
    { "glass_png", "glass.png", 512, 320, 6 },
    { "knob3d_png", "knob3d.png", 400, 400, 6 },
    { "lamp_glow_png", "lamp_glow.png", 48, 48, 6 },
    { "lamp_off_png", "lamp_off.png", 48, 48, 6 },
    { "meterglow_png", "meterglow.png", 512, 320, 6 },
    { "powder_png", "powder.png", 1024, 1024, 2 },
    { "rack_knob_png", "rack_knob.png", 320, 320, 6 },
    { "rack_plate_png", "rack_plate.png", 512, 256, 2 },
    { "recess2_png", "recess2.png", 320, 320, 6 },
    { "screw_png", "screw.png", 56, 56, 6 },
    { "wood2_png", "wood2.png", 96, 1600, 2 },
};

// An unknown name gives a null image, whose width and height are 0, so a size check on the result
// fails instead of crashing.
juce::Image decode (const char* resource)
{
    int size = 0;
    const char* data = TamselArt::getNamedResource (resource, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

// Rounds to the nearest pixel: 159.5 + 96 = 255.5 reads column 256. A point outside the image
// reads as transparent, alpha 0.
int alphaAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::lround (x), (int) std::lround (y)).getAlpha();
}

// Mean absolute step between neighbouring columns, and across the wrap.
void columnSteps (const juce::Image& image, double& inside, double& wrap)
{
    const int w = image.getWidth(), h = image.getHeight();
    // Sums the red, green and blue differences over the whole column and divides by the height;
    // alpha is left out. Two columns that differ by 2 in each channel give 6.
    auto step = [&] (int a, int b)
    {
        double sum = 0.0;
        for (int y = 0; y < h; ++y)
        {
            const auto p = image.getPixelAt (a, y), q = image.getPixelAt (b, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue());
        }
        return sum / h;
    };
    // Takes the largest of the sampled steps, not their average, so a picture with strong vertical
    // detail allows a stronger step at its wrap. Only every seventh pair is measured: columns 0-1,
    // 7-8, 14-15 and so on.
    inside = 0.0;
    for (int x = 0; x + 1 < w; x += 7)
        inside = std::max (inside, step (x, x + 1));
    wrap = step (w - 1, 0);
}
} // namespace

TEST (Pictures, EveryPictureHasItsNameSizeAndColourType)
{
    // Has to stop the test on a mismatch, because the loop below indexes the lists up to entry 19.
    ASSERT_EQ (TamselArt::namedResourceListSize, 20);
    for (int i = 0; i < 20; ++i)
    {
        const auto& p = pictures[i];
        SCOPED_TRACE (p.file);
        EXPECT_STREQ (TamselArt::namedResourceList[i], p.resource);
        EXPECT_STREQ (TamselArt::originalFilenames[i], p.file);

        int size = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*> (TamselArt::getNamedResource (p.resource, size));
        ASSERT_NE (bytes, nullptr);
        // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
        // checksum 4. The furthest byte read below is at offset 28.
        ASSERT_GT (size, 33);
        // The PNG signature, then IHDR: width, height, depth 8, colour type, no interlace.
        EXPECT_EQ (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
        // PNG stores its numbers high byte first, so a width of 240 is the bytes 00 00 00 F0.
        EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 16), p.width);
        EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 20), p.height);
        EXPECT_EQ (bytes[24], 8);
        EXPECT_EQ (bytes[25], p.colourType);
        EXPECT_EQ (bytes[28], 0);

        // The header can be right while the pixel data does not decode, so the decoded size is
        // checked as well.
        const auto image = decode (p.resource);
        EXPECT_EQ (image.getWidth(), p.width);
        EXPECT_EQ (image.getHeight(), p.height);
    }
}

TEST (Pictures, KnobAndLampsSitWhereThePaintersDrawThem)
{
    // The rack knob: radius 100 of 320 px, centred.
    const auto knob = decode ("rack_knob_png");
    // 159.5 is the middle of pixel columns 0 to 319. Steps of 0.5 radians give 13 directions, and
    // each is probed 4 px inside the edge, 4 px outside it and close to the picture's border.
    for (float angle = 0.0f; angle < 6.28f; angle += 0.5f)
    {
        EXPECT_GT (alphaAt (knob, 159.5f + 96.0f * std::cos (angle), 159.5f + 96.0f * std::sin (angle)), 250) << angle;
        EXPECT_LT (alphaAt (knob, 159.5f + 104.0f * std::cos (angle), 159.5f + 104.0f * std::sin (angle)), 200)
            << "only soft shadow outside the knob, at " << angle;
        // At 158 px from the centre the shadow must have faded out completely, or it would end in
        // a hard line at the picture's edge.
        EXPECT_EQ (alphaAt (knob, 159.5f + 158.0f * std::cos (angle), 159.5f + 158.0f * std::sin (angle)), 0);
    }

    // The lamps: 0.468 of the width across (radius 11.2 of 48 px), centred.
    const auto lamp = decode ("lamp_off_png");
    const auto glow = decode ("lamp_glow_png");
    // 23.5 is the middle of 48 pixels. The lamp is probed either side of its 11.2 px radius, at
    // 9.5 and 13; the glow must be strong at 5 and gone by 14.
    for (float angle = 0.0f; angle < 6.28f; angle += 0.7f)
    {
        EXPECT_GT (alphaAt (lamp, 23.5f + 9.5f * std::cos (angle), 23.5f + 9.5f * std::sin (angle)), 250);
        EXPECT_LT (alphaAt (lamp, 23.5f + 13.0f * std::cos (angle), 23.5f + 13.0f * std::sin (angle)), 10);
        EXPECT_GT (alphaAt (glow, 23.5f + 5.0f * std::cos (angle), 23.5f + 5.0f * std::sin (angle)), 200);
        EXPECT_LT (alphaAt (glow, 23.5f + 14.0f * std::cos (angle), 23.5f + 14.0f * std::sin (angle)), 10);
    }
}

TEST (Pictures, FramesStayInsideTheirNinePatchBorders)
{
    const struct
    {
        const char* resource;
        // In pixels of the picture itself, measured from each side.
        int border;
    } frames[] = { { "bezel_png", 40 }, { "button_up_png", 22 }, { "button_down_png", 22 }, { "recess2_png", 28 } };

    for (const auto& f : frames)
    {
        SCOPED_TRACE (f.resource);
        const auto image = decode (f.resource);
        // For the bezel this gives w 240, h 180 and b 40, so the middle columns are 40 to 199,
        // each compared with column 40. Only alpha is compared, with 3 steps of tolerance. ASSERT
        // ends the test at the first bad pixel, which avoids thousands of messages but also skips
        // the remaining frames.
        const int w = image.getWidth(), h = image.getHeight(), b = f.border;
        // Inside the border the picture is the same all along a row and a column,
        // so stretching the middle cells shows no frame detail.
        for (int y = 0; y < h; y += 3)
            for (int x = b; x < w - b; x += 5)
                ASSERT_LE (std::abs (image.getPixelAt (x, y).getAlpha() - image.getPixelAt (b, y).getAlpha()), 3)
                    << x << "," << y;
        // The same check turned round: row b is the reference for the middle rows.
        for (int x = 0; x < w; x += 3)
            for (int y = b; y < h - b; y += 5)
                ASSERT_LE (std::abs (image.getPixelAt (x, y).getAlpha() - image.getPixelAt (x, b).getAlpha()), 3)
                    << x << "," << y;
    }
    // The meter's window is clear: the face shows through.
    EXPECT_EQ (decode ("bezel_png").getPixelAt (120, 90).getAlpha(), 0);
}

TEST (Pictures, PlatesTileWithoutASeam)
{
    for (const char* resource : { "console_plate_0_png", "console_plate_1_png", "console_plate_2_png",
                                  "console_plate_3_png", "console_plate_4_png", "console_plate_5_png", "rack_plate_png" })
    {
        const auto image = decode (resource);
        double inside = 0, wrap = 0;
        columnSteps (image, inside, wrap);
        // The wrap may be a little rougher than the roughest sampled step inside: an inside step
        // of 5 allows 7. The added 1 keeps an almost flat plate from failing on rounding.
        EXPECT_LE (wrap, inside * 1.2 + 1.0) << resource << " left-right";

        double rowsInside = 0, rowsWrap = 0;
        // columnSteps only compares columns, so rows are turned into columns here and the wrap
        // becomes bottom row against top row. The new image is not cleared, which is fine because
        // the loops set every pixel.
        juce::Image transposed (juce::Image::RGB, image.getHeight(), image.getWidth(), false);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                transposed.setPixelAt (y, x, image.getPixelAt (x, y));
        columnSteps (transposed, rowsInside, rowsWrap);
        EXPECT_LE (rowsWrap, rowsInside * 1.2 + 1.0) << resource << " top-bottom";
    }
}

TEST (Pictures, ResourcesAreFoundByNameOnly)
{
    int size = -1;
    // Compares addresses: the lookup must hand back the embedded data itself, not a copy.
    EXPECT_EQ (TamselArt::getNamedResource ("screw_png", size), TamselArt::screw_png);
    EXPECT_EQ (size, TamselArt::screw_pngSize);

    for (const char* unknown : { "screw.png", "nothing_png", "" })
    {
        // Reset for each name, so that the 0 expected below can only come from the lookup.
        size = -1;
        EXPECT_EQ (TamselArt::getNamedResource (unknown, size), nullptr) << unknown;
        EXPECT_EQ (size, 0) << unknown;
    }

    EXPECT_STREQ (TamselArt::getNamedResourceOriginalFilename ("wood2_png"), "wood2.png");
    EXPECT_EQ (TamselArt::getNamedResourceOriginalFilename ("wood2.png"), nullptr);
}
