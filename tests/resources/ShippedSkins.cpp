/*
 * Fixed expectations about the shipped skin folders: one row per picture with its file name, pixel
 * size, transparency kind and bitmap name, then the skin folders with their menu names, and the
 * path they lie under. Both lists are function-local statics, built on the first call and handed
 * out by const reference, so callers share one object and copy nothing. A row names no skin: tests
 * pair it with a skin folder, so a changed size or name applies to both skins at once.
 */
#include "ShippedSkins.h"

const std::vector<SkinImage>& SkinImages()
{
    // Sheet widths are written as a count times a cell width: 14 * 55 is fourteen cells of 55
    // pixels, 770 in all. Rows with a null bitmapName are passed over when the skin library and
    // the SkinLib section are checked, but their files are still loaded and measured.
    static const std::vector<SkinImage> images = {
        {"qplarge.png", 575, 638, Kind::Opaque, "QPLarge"},
        {"qpsmall.png", 422, 471, Kind::Opaque, "QPSmall"},
        {"xqlarge.png", 14 * 55, 55, Kind::KeyMagenta, "XqLarge"},
        {"xqsmall.png", 14 * 41, 41, Kind::KeyMagenta, "XqSmall"},
        {"digit.png", 10 * 14, 15, Kind::KeyMagenta, "digit"},
        {"shuai.png", 2 * 32, 32, Kind::KeyGreen, "Shuai"},
        {"ready.png", 30, 40, Kind::KeyMagenta, "Ready"},
        {"setting.png", 30, 40, Kind::KeyMagenta, "Setting"},
        {"splitterverbk.png", 5, 64, Kind::Opaque, "SplitterVerBK"},
        {"splitterhorbk.png", 64, 5, Kind::Opaque, "SplitterHorBK"},
        {"operatebk.bmp", 160, 160, Kind::Opaque, "OperateBK"},
        {"btnready.png", 4 * 89, 41, Kind::Alpha, "BtnReady"},
        {"btnundo.png", 4 * 89, 41, Kind::Alpha, "BtnUndo"},
        {"btnresearch.png", 4 * 89, 41, Kind::Alpha, "BtnResearch"},
        {"btndraw.png", 4 * 89, 41, Kind::Alpha, "BtnDraw"},
        {"btnresign.png", 4 * 89, 41, Kind::Alpha, "BtnResign"},
        {"btnfirst.png", 4 * 37, 33, Kind::Alpha, "BtnFirst"},
        {"btnback.png", 4 * 37, 33, Kind::Alpha, "BtnBack"},
        {"btnforward.png", 4 * 37, 33, Kind::Alpha, "BtnForward"},
        {"btnlast.png", 4 * 37, 33, Kind::Alpha, "BtnLast"},
        {"btnautoplay.png", 4 * 73, 33, Kind::Alpha, "BtnAutoPlay"},
        {"btnstopauto.png", 4 * 73, 33, Kind::Alpha, "BtnStopAuto"},
        {"btntryplay.png", 4 * 73, 33, Kind::Alpha, "BtnTryPlay"},
        {"btnendtry.png", 4 * 73, 33, Kind::Alpha, "BtnEndTry"},
        {"btnsync.png", 4 * 73, 33, Kind::Alpha, "BtnSync"},
        {"btnexitresearch.png", 4 * 73, 33, Kind::Alpha, "BtnExitResearch"},
        {"btnsettings.png", 4 * 55, 42, Kind::Alpha, "BtnSettings"},
        {"btnsave.png", 4 * 55, 42, Kind::Alpha, "BtnSave"},
        {"btnopen.png", 4 * 55, 42, Kind::Alpha, "BtnOpen"},
        {"btnleave.png", 4 * 55, 42, Kind::Alpha, "BtnLeave"},
        {"border1.png", 55, 55, Kind::Alpha, nullptr},
        {"border2.png", 41, 41, Kind::Alpha, nullptr},
        {"border3.png", 55, 55, Kind::Alpha, nullptr},
        {"border4.png", 41, 41, Kind::Alpha, nullptr},
        {"playerbk.png", 160, 594, Kind::Alpha, nullptr},
        {"lt_playerbk.png", 160, 594, Kind::Alpha, nullptr},
        {"lt_game_logo.png", 210, 150, Kind::Alpha, nullptr},
        {"lt_level_bk.png", 22, 110, Kind::Alpha, nullptr},
        {"qrcode.png", 193, 263, Kind::Alpha, nullptr},
        {"fuyun.png", 121, 75, Kind::Alpha, nullptr},
        {"WaitArrangeTable.png", 274, 28, Kind::Alpha, nullptr},
        {"AdvertBk.bmp", 300, 160, Kind::Opaque, nullptr},
        {"tablecloth.jpg", 1280, 800, Kind::Opaque, nullptr},
        {"commdlgbk.bmp", 310, 68, Kind::Opaque, nullptr},
    };
    return images;
}

const std::vector<ShippedSkin>& ShippedSkins()
{
    // The order counts: entry i is compared with the manager's installed skin i.
    static const std::vector<ShippedSkin> skins = {{"skin1", "经典木纹"}, {"skin2", "青玉石板"}};
    return skins;
}

// There is no trailing slash, so callers add their own separator.
std::string ShippedSkinsDir() { return std::string(QNBE_SOURCE_DIR) + "/resources/skins"; }
