#include "theme/Palette.h"

namespace {

// sRGB components on the 0 to 255 scale, opacity 1.
QColor rgb(int red, int green, int blue) { return QColor::fromRgb(red, green, blue); }

Palette makeLight() {
    return Palette{
        rgb(247, 248, 250),  // bg
        rgb(238, 240, 243),  // bgSunken
        rgb(255, 255, 255),  // bgCanvas
        rgb(255, 255, 255),  // surface
        rgb(255, 255, 255),  // surfaceRaised
        rgb(227, 230, 235),  // border
        rgb(201, 206, 214),  // borderStrong
        rgb(17, 24, 39),  // ink
        rgb(55, 65, 81),  // ink2
        rgb(107, 114, 128),  // muted
        rgb(29, 78, 216),  // accent
        rgb(255, 255, 255),  // accentInk
        rgb(232, 239, 255),  // accentSoft
        rgb(30, 64, 175),  // link
        rgb(21, 128, 61),  // success
        rgb(236, 253, 243),  // successSoft
        rgb(171, 239, 198),  // successBorder
        rgb(21, 128, 61),  // successSolid
        rgb(255, 255, 255),  // successInk
        rgb(180, 83, 9),  // warning
        rgb(255, 250, 235),  // warningSoft
        rgb(254, 223, 137),  // warningBorder
        rgb(245, 158, 11),  // warningSolid
        rgb(31, 19, 0),  // warningInk
        rgb(180, 35, 24),  // danger
        rgb(254, 243, 242),  // dangerSoft
        rgb(254, 205, 202),  // dangerBorder
        rgb(217, 45, 32),  // dangerSolid
        rgb(255, 255, 255),  // dangerInk
        rgb(3, 105, 161),  // info
        rgb(240, 249, 255),  // infoSoft
        rgb(185, 230, 254),  // infoBorder
        rgb(3, 105, 161),  // infoSolid
        rgb(255, 255, 255),  // infoInk
        rgb(109, 40, 217),  // ai
        rgb(245, 243, 255),  // aiSoft
        rgb(221, 214, 254),  // aiBorder
        rgb(124, 58, 237),  // aiSolid
        rgb(255, 255, 255),  // aiInk
        rgb(29, 78, 216),  // chart1
        rgb(13, 148, 136),  // chart2
        rgb(217, 119, 6),  // chart3
        rgb(219, 39, 119),  // chart4
        rgb(124, 58, 237),  // chart5
        rgb(101, 163, 13),  // chart6
        rgb(253, 230, 138),  // hlSelected
        rgb(124, 58, 237),  // hlStyle
    };
}

Palette makeSepia() {
    return Palette{
        rgb(244, 236, 221),  // bg
        rgb(239, 228, 208),  // bgSunken
        rgb(247, 240, 227),  // bgCanvas
        rgb(251, 247, 239),  // surface
        rgb(255, 253, 248),  // surfaceRaised
        rgb(226, 213, 191),  // border
        rgb(201, 182, 151),  // borderStrong
        rgb(42, 32, 25),  // ink
        rgb(79, 65, 52),  // ink2
        rgb(107, 91, 74),  // muted
        rgb(138, 90, 53),  // accent
        rgb(255, 255, 255),  // accentInk
        rgb(240, 228, 210),  // accentSoft
        rgb(122, 78, 45),  // link
        rgb(77, 107, 26),  // success
        rgb(236, 239, 214),  // successSoft
        rgb(198, 210, 154),  // successBorder
        rgb(95, 127, 34),  // successSolid
        rgb(255, 255, 255),  // successInk
        rgb(138, 90, 0),  // warning
        rgb(247, 231, 194),  // warningSoft
        rgb(227, 197, 132),  // warningBorder
        rgb(201, 138, 18),  // warningSolid
        rgb(36, 23, 10),  // warningInk
        rgb(154, 44, 20),  // danger
        rgb(246, 220, 207),  // dangerSoft
        rgb(227, 168, 142),  // dangerBorder
        rgb(180, 64, 31),  // dangerSolid
        rgb(255, 255, 255),  // dangerInk
        rgb(47, 93, 124),  // info
        rgb(224, 232, 234),  // infoSoft
        rgb(169, 194, 207),  // infoBorder
        rgb(61, 115, 151),  // infoSolid
        rgb(255, 255, 255),  // infoInk
        rgb(94, 74, 138),  // ai
        rgb(233, 226, 238),  // aiSoft
        rgb(196, 182, 216),  // aiBorder
        rgb(111, 90, 159),  // aiSolid
        rgb(255, 255, 255),  // aiInk
        rgb(138, 90, 53),  // chart1
        rgb(77, 107, 26),  // chart2
        rgb(47, 93, 124),  // chart3
        rgb(180, 64, 31),  // chart4
        rgb(111, 90, 159),  // chart5
        rgb(201, 138, 18),  // chart6
        rgb(240, 212, 155),  // hlSelected
        rgb(111, 90, 159),  // hlStyle
    };
}

Palette makeDark() {
    return Palette{
        rgb(15, 14, 13),  // bg
        rgb(20, 18, 16),  // bgSunken
        rgb(24, 22, 20),  // bgCanvas
        rgb(28, 26, 24),  // surface
        rgb(36, 33, 30),  // surfaceRaised
        rgb(42, 40, 38),  // border
        rgb(74, 68, 64),  // borderStrong
        rgb(232, 228, 223),  // ink
        rgb(201, 194, 184),  // ink2
        rgb(154, 148, 141),  // muted
        rgb(192, 138, 92),  // accent
        rgb(26, 18, 12),  // accentInk
        rgb(58, 42, 30),  // accentSoft
        rgb(212, 162, 122),  // link
        rgb(127, 201, 154),  // success
        rgb(21, 37, 28),  // successSoft
        rgb(45, 74, 56),  // successBorder
        rgb(63, 154, 100),  // successSolid
        rgb(12, 26, 18),  // successInk
        rgb(240, 184, 98),  // warning
        rgb(42, 32, 18),  // warningSoft
        rgb(79, 59, 28),  // warningBorder
        rgb(217, 154, 43),  // warningSolid
        rgb(26, 18, 6),  // warningInk
        rgb(240, 138, 122),  // danger
        rgb(46, 23, 20),  // dangerSoft
        rgb(90, 42, 36),  // dangerBorder
        rgb(216, 87, 74),  // dangerSolid
        rgb(26, 10, 8),  // dangerInk
        rgb(130, 188, 232),  // info
        rgb(19, 33, 44),  // infoSoft
        rgb(38, 66, 90),  // infoBorder
        rgb(63, 134, 189),  // infoSolid
        rgb(10, 21, 32),  // infoInk
        rgb(184, 162, 240),  // ai
        rgb(33, 26, 51),  // aiSoft
        rgb(62, 50, 96),  // aiBorder
        rgb(138, 111, 214),  // aiSolid
        rgb(18, 12, 34),  // aiInk
        rgb(192, 138, 92),  // chart1
        rgb(127, 201, 154),  // chart2
        rgb(130, 188, 232),  // chart3
        rgb(240, 138, 122),  // chart4
        rgb(184, 162, 240),  // chart5
        rgb(240, 184, 98),  // chart6
        rgb(107, 84, 32),  // hlSelected
        rgb(184, 162, 240),  // hlStyle
    };
}

}  // namespace

const Palette& Palette::light() {
    static const Palette palette = makeLight();
    return palette;
}

const Palette& Palette::sepia() {
    static const Palette palette = makeSepia();
    return palette;
}

const Palette& Palette::dark() {
    static const Palette palette = makeDark();
    return palette;
}
