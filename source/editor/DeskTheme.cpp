#include "DeskTheme.h"

#include <cmath>

float luma (juce::Colour c) noexcept
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

bool DeskTheme::isLight() const noexcept
{
    return luma (plate) > 0.5f;
}

juce::Colour DeskTheme::dimmedInk() const noexcept
{
    // Dimmed only so far that it still reads 4.5:1 on the panels.
    if (plateIndex == 0)
        return juce::Colour (0xffc4cad4);
    return ink.interpolatedWith (plate, isLight() ? 0.04f : 0.2f);
}

juce::Colour DeskTheme::deepAccent() const noexcept
{
    if (plateIndex == 0)
        return juce::Colour (0xffa8c8ec);
    return accentInk();
}

juce::Colour DeskTheme::accentInk() const noexcept
{
    if (isLight())
        return juce::Colour ((juce::uint8) (accent.getRed() * 0.2f), (juce::uint8) (accent.getGreen() * 0.2f),
                             (juce::uint8) (accent.getBlue() * 0.2f), accent.getAlpha());
    return accent.interpolatedWith (ink, 0.35f);
}

const DeskTheme& deskTheme (int desk)
{
    using C = juce::Colour;
    // plate, ink, panelTint, accent, lf, lmf, hmf, hf, filter, drive, dynamics, master, index, plate shade
    static const DeskTheme themes[6] = {
        { C (0xff3a4654), C (0xffe2e6ec), C (0xff15161a), C (0xffe0564f), C (0xffaa201c), C (0xff285aaa), C (0xff288c50),
          C (0xffaa201c), C (0xff1e1e20), C (0xffaa201c), C (0xff1e1e20), C (0xff1e1e20), 0 },
        { C (0xff5f768c), C (0xfff1e7d2), C (0xff1a2029), C (0xff7fb0f0), C (0xff8d949b), C (0xffb4362b), C (0xffb4362b),
          C (0xff8d949b), C (0xff8d949b), C (0xffb4362b), C (0xff8d949b), C (0xff8d949b), 1, 0x59 },
        { C (0xff141416), C (0xffd9dadc), C (0xff0b0b0c), C (0xfff0c24a), C (0xff1b1b1d), C (0xff1b1b1d), C (0xff1b1b1d),
          C (0xff1b1b1d), C (0xff1b1b1d), C (0xff1b1b1d), C (0xff1b1b1d), C (0xff1b1b1d), 2 },
        { C (0xffc9b48f), C (0xff1c130a), C (0xff1d1812), C (0xffe58f45), C (0xff5a3a22), C (0xffc76b2a), C (0xffc76b2a),
          C (0xff5a3a22), C (0xff2c2620), C (0xffc76b2a), C (0xff5a3a22), C (0xff5a3a22), 3 },
        { C (0xff1e2c45), C (0xffe9eef5), C (0xff0e1522), C (0xff4fd0c8), C (0xffe6e9ee), C (0xff4fd0c8), C (0xff4fd0c8),
          C (0xffe6e9ee), C (0xffe6e9ee), C (0xffe8a23a), C (0xffe6e9ee), C (0xffe6e9ee), 4 },
        { C (0xff66705f), C (0xfff0ead8), C (0xff191c17), C (0xffb7d07a), C (0xff1c1c1c), C (0xff1c1c1c), C (0xff1c1c1c),
          C (0xff1c1c1c), C (0xff1c1c1c), C (0xff8a2a22), C (0xff1c1c1c), C (0xff1c1c1c), 5, 0x4c },
    };
    return themes[juce::jlimit (0, 5, desk)];
}
