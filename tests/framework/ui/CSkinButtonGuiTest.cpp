/*
 * Checks a skinnable button through its result codes, its geometry helper and its rendered pixels.
 * The plain tests call a button that sits in no window, so they need no focus or painting. The
 * fixture tests put two buttons into an active window, change the state of one, grab it into an
 * image and look for known colours. The background colour tells which state was drawn, and the box
 * around the icon's pixels tells where the icon landed. The second button gives the focus
 * somewhere else to rest.
 */
#include "framework/ui/CSkinButton.h"

#include "Screenshot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Red sits in the low byte and blue in the third, so this is pure blue and reads back from a
// grabbed image as qRgb(0, 0, 255).
constexpr std::uint32_t kBlue = 0xFF0000; // COLORREF

// A single flat colour lets Find measure the icon exactly. The expected rectangles below rely on
// the default size of 10 x 10.
QPixmap Solid(QColor colour, int w = 10, int h = 10)
{
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

// Hands the event straight to the widget and returns once it is handled. The real pointer does not
// move, so no Leave follows by itself.
void Enter(QWidget& widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&widget, &event);
}

void Leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// Renders the widget in its current state without waiting for a paint event. Format_RGB32 gives
// opaque pixels, so they compare equal to qRgb values.
QImage Shot(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels of one colour.
QRect Find(const QImage& image, QRgb colour)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. If the colour is
    // absent the box stays null, so isEmpty() on the result means "not drawn".
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(SkinButtonTest, SettersAnswerTheirResultCodes)
{
    CSkinButton button;
    struct Case {
        std::uint32_t start;
        int shift;
        int result;
        std::uint32_t after;
    };
    // A shift moves the three channels by one common amount, cut down to what the tightest channel
    // allows. In the second case red 230 has room for 25, so 40 becomes 25 and 100 becomes 125. In
    // the third the lowest channel is 0x10, so -0x20 becomes -0x10. Shifts beyond 255 either way
    // answer 5 and leave the colour alone.
    const Case cases[] = {
        {kWhite, -255, 0, kBlack},
        {0x6464E6, 40, 0, 0x7D7DFF}, // RGB(230, 100, 100) + 40 -> RGB(255, 125, 125)
        {0x102030, -0x20, 0, 0x001020},
        {0x102030, 256, 5, 0x102030},
        {0x102030, -256, 5, 0x102030},
        {0x102030, 0, 0, 0x102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        // Sets the start colour afresh so that no case builds on the one before. A failure here
        // ends the test, as the checks below would compare a leftover colour.
        ASSERT_EQ(button.SetButtonColor(0, c.start, false), 0);
        EXPECT_EQ(button.ShiftButtonColor(0, c.shift, false), c.result);
        EXPECT_EQ(button.GetButtonColor(0), c.after);
    }
    // The colour indexes run from 0 to 5; the values just outside on either side answer 3.
    EXPECT_EQ(button.SetButtonColor(6, kWhite, false), 3);
    EXPECT_EQ(button.SetButtonColor(-1, kWhite, false), 3);
    EXPECT_EQ(button.ShiftButtonColor(6, 10, false), 3);
    EXPECT_EQ(button.SetPushOffset(1, false), 0);
    EXPECT_EQ(button.SetPushOffset(2, false), 6);
    // An overlong address is cut to 259 characters and still answers 0, so the caller gets no sign
    // of the loss.
    EXPECT_EQ(button.SetButtonUrl(std::string(300, 'a').c_str()), 0);
    EXPECT_EQ(button.GetButtonUrl().size(), 259U);
    EXPECT_EQ(button.SetButtonUrl(nullptr), 0);
    EXPECT_TRUE(button.GetButtonUrl().empty());
    // Makes colour 3 differ from its default first, so that its match with colour 5 below shows
    // that the reset reached it.
    button.SetButtonColor(3, kBlue, false);
    EXPECT_EQ(button.ResetButtonColors(false), 0);
    const QColor face = button.palette().color(QPalette::Button);
    // Packs the palette colour with red lowest: a face of (1, 2, 3) would have to read as
    // 0x030201.
    EXPECT_EQ(button.GetButtonColor(2), static_cast<std::uint32_t>(face.red() | face.green() << 8 | face.blue() << 16));
    EXPECT_EQ(button.GetButtonColor(4), button.GetButtonColor(0));
    EXPECT_EQ(button.GetButtonColor(3), button.GetButtonColor(5));
}

TEST(SkinButtonTest, IconsByIdComeFromTheCompiledInIcons)
{
    CSkinButton button;
    // The second id may be -2, 0 or a real icon. An unknown id in either place answers 1.
    EXPECT_EQ(button.SetButtonIconIds(152, -2), 0);
    EXPECT_EQ(button.SetButtonIconIds(152, 151), 0);
    EXPECT_EQ(button.SetButtonIconIds(152, 0), 0);
    EXPECT_EQ(button.SetButtonIconIds(9999, 0), 1);
    EXPECT_EQ(button.SetButtonIconIds(152, 9999), 1);
}

TEST(SkinButtonTest, GreyIconKeepsBlackAndAlpha)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 255));
    source.setPixel(2, 0, qRgba(10, 200, 30, 128));
    // The result is converted back to ARGB32 so that pixel() returns plain, not premultiplied,
    // values.
    const QImage grey = CSkinButton::MakeGreyIcon(QPixmap::fromImage(source)).toImage().convertToFormat(
        QImage::Format_ARGB32);
    // Pure red turns into 76, about 0.3 of 255. Qt's own qGray would give 87, so it cannot stand
    // in for this conversion. The fixture's grey icon is searched for by this same 76.
    EXPECT_EQ(grey.pixel(0, 0), qRgba(76, 76, 76, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 255));
    // The alpha alone is compared here, since a half transparent colour can lose precision when a
    // pixmap stores it premultiplied.
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 128);
    EXPECT_TRUE(CSkinButton::MakeGreyIcon(QPixmap()).isNull());
}

TEST(SkinButtonTest, ImagePlacement)
{
    CSkinButton button;
    const QRect item(0, 0, 40, 30);
    QRect caption = item;
    // Centred without a caption: (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10. The caption rectangle
    // is passed in and out and stays as it was in this case.
    EXPECT_EQ(button.PlaceButtonImage(false, item, caption, false, 10, 10), QRect(15, 10, 10, 10));
    EXPECT_EQ(caption, item);
    // The pressed state moves the image by one pixel right and down under the default push offset.
    EXPECT_EQ(button.PlaceButtonImage(false, item, caption, true, 10, 10), QRect(16, 11, 10, 10));
    // With a caption the image goes 3 pixels from the left, and the caption's left edge moves to 3
    // + 10 = 13, just past the image.
    EXPECT_EQ(button.PlaceButtonImage(true, item, caption, false, 10, 10), QRect(3, 10, 10, 10));
    EXPECT_EQ(caption.left(), 13);
    button.SetPushOffset(1, false);
    // The caption was narrowed by the call above and has to be restored before it is used again.
    caption = item;
    // Push offset 1 moves the pressed image two pixels down and none sideways.
    EXPECT_EQ(button.PlaceButtonImage(false, item, caption, true, 10, 10), QRect(15, 12, 10, 10));
    button.SetCheckMode(true);
    // In check mode the pressed image stays at its unpressed place, even though a push offset is
    // still set.
    EXPECT_EQ(button.PlaceButtonImage(false, item, caption, true, 10, 10), QRect(15, 10, 10, 10));
    // (40 - 11) / 2 is 14.5 and becomes 14; (30 - 9) / 2 is 10.5 and becomes 10.
    EXPECT_EQ(button.PlaceButtonImage(false, item, caption, false, 11, 9), QRect(14, 10, 11, 9)); // halves truncate
}

// Gives the button a different background for rest, hover and focus, and a red icon whose resting
// form is grey, so that a pixel identifies the state. The window is a member and owns both buttons
// as its children, so the raw pointers need no delete.
class SkinButtonStates : public ::testing::Test
{
protected:
    SkinButtonStates()
    {
        auto* layout = new QHBoxLayout(&window);
        button = new CSkinButton(QString(), &window);
        other = new CSkinButton(QString::fromUtf8("下一个"), &window);
        layout->addWidget(button);
        layout->addWidget(other);
        button->setFixedSize(40, 30);
        button->SetButtonColor(2, kWhite, false); // at rest
        button->SetButtonColor(0, kWhite, false);
        button->ShiftButtonColor(0, -255, false); // black under the mouse, as the face cells
        button->SetButtonColor(4, kBlue, false);  // focused
        button->SetButtonIcons(Solid(Qt::red), CSkinButton::RestingIcon::Grey);
        window.show();
        window.activateWindow();
        // Focus colours depend on an active window, hence the wait. ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Pixel (1, 1) lies outside the centred icon, which starts at (15, 10), so it shows the
    // background.
    QRgb Background() { return Shot(*button).pixel(1, 1); }
    QRect Icon() { return Find(Shot(*button), qRgb(255, 0, 0)); }
    QRect GreyIcon() { return Find(Shot(*button), qRgb(76, 76, 76)); }

    QWidget window;
    CSkinButton* button = nullptr;
    CSkinButton* other = nullptr;
};

TEST_F(SkinButtonStates, NormalHoverPushedDisabledAndChecked)
{
    // Takes the focus away from the tested button, which would otherwise show blue instead of its
    // resting white.
    other->setFocus();
    // Normal: resting background, the grey icon centred.
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
    EXPECT_EQ(GreyIcon(), QRect(15, 10, 10, 10));
    EXPECT_TRUE(Icon().isEmpty());
    SaveScreenshot(*button, "skinbutton-normal");

    // Hover: the hover background and the active icon.
    Enter(*button);
    EXPECT_TRUE(button->IsHovering());
    EXPECT_EQ(Background(), qRgb(0, 0, 0));
    EXPECT_EQ(Icon(), QRect(15, 10, 10, 10));
    SaveScreenshot(*button, "skinbutton-hover");

    // Pushed: the icon moves by the push offset.
    button->setDown(true);
    EXPECT_EQ(Icon(), QRect(16, 11, 10, 10));
    EXPECT_EQ(Background(), qRgb(0, 0, 0));
    SaveScreenshot(*button, "skinbutton-pushed");
    // Undoes the state set by hand so that the mouse press below starts from a raised button.
    button->setDown(false);
    // The same with the mouse held down on it.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(Icon(), QRect(16, 11, 10, 10));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(Icon(), QRect(15, 10, 10, 10));
    Leave(*button);
    EXPECT_TRUE(button->hasFocus()); // a click takes the focus: the focused background
    EXPECT_EQ(Background(), qRgb(0, 0, 255));
    other->setFocus();
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Background(), qRgb(255, 255, 255));

    // Disabled: no hover, the icon drawn greyed.
    button->setEnabled(false);
    // The event is delivered by hand although the button is disabled, so the refusal to hover has
    // to come from the button.
    Enter(*button);
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
    EXPECT_TRUE(Icon().isEmpty());
    SaveScreenshot(*button, "skinbutton-disabled");
    button->setEnabled(true);

    // Checked: in check mode a click toggles the state, which keeps the pressed look and the active icon
    // (without the push offset).
    button->SetCheckMode(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->GetButtonChecked());
    // Ends the hover, so the black background checked next can come from the checked state alone.
    // It also wins over the focused blue.
    Leave(*button);
    EXPECT_EQ(Background(), qRgb(0, 0, 0));
    EXPECT_EQ(Icon(), QRect(15, 10, 10, 10));
    SaveScreenshot(*button, "skinbutton-checked");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->GetButtonChecked());
    EXPECT_EQ(button->SetButtonChecked(true, true), 0);
    EXPECT_TRUE(button->GetButtonChecked());
    // Leaving check mode keeps the checked state as it was, and further changes to it are ignored.
    button->SetCheckMode(false);
    button->SetButtonChecked(false, true);
    EXPECT_TRUE(button->GetButtonChecked()); // only in check mode
}

TEST_F(SkinButtonStates, FocusedBackgroundAndFocusMovesOnWhenDisabled)
{
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(Background(), qRgb(0, 0, 255));
    Enter(*button);
    // Disabling the focused button passes the focus on to its neighbour and drops the hover as
    // well.
    button->setEnabled(false);
    EXPECT_FALSE(button->hasFocus());
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(button->IsHovering());
}

TEST_F(SkinButtonStates, HoverFollowsTheMouse)
{
    other->setFocus();
    // The move goes to the window rather than to the button, so Qt works out the enter and leave
    // events. The button's geometry is in window coordinates, as this call needs.
    QTest::mouseMove(window.windowHandle(), button->geometry().center());
    EXPECT_TRUE(button->IsHovering());
    EXPECT_EQ(Background(), qRgb(0, 0, 0));
    QTest::mouseMove(window.windowHandle(), other->geometry().center());
    EXPECT_FALSE(button->IsHovering());
    // Either focus state is accepted; the background just has to match it.
    EXPECT_EQ(Background(), button->hasFocus() ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
}

TEST_F(SkinButtonStates, DoubleClickGivesTwoClicks)
{
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // As the window system sends it: press, release, press (with the double click), release.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(SkinButtonStates, HoverEndsWithFocusLossAndHiding)
{
    Enter(*button);
    ASSERT_TRUE(button->IsHovering());
    // Hiding drops the hover without a Leave event, and so does the switch out of the flat look
    // below.
    button->hide();
    EXPECT_FALSE(button->IsHovering());
    button->show();
    Enter(*button);
    button->SetFlat(false);
    EXPECT_FALSE(button->IsHovering());
    Enter(*button);
    EXPECT_FALSE(button->IsHovering()); // the classic look does not track the mouse
}

TEST_F(SkinButtonStates, TooltipAndCaptionWithIcon)
{
    EXPECT_EQ(other->SetButtonTip(QString::fromUtf8("微笑"), true), 0);
    EXPECT_EQ(other->toolTip(), QString::fromUtf8("微笑"));
    // The text is passed again, but the false flag removes the tooltip.
    other->SetButtonTip(QString::fromUtf8("微笑"), false);
    EXPECT_TRUE(other->toolTip().isEmpty());
    other->SetButtonTip(QString(), true); // nothing for no text
    EXPECT_TRUE(other->toolTip().isEmpty());

    other->setFixedSize(90, 30);
    // With a null second pixmap the red icon itself is drawn at rest, not a grey one.
    other->SetButtonIcons(Solid(Qt::red), QPixmap());
    other->SetButtonColor(2, kWhite, false);
    other->SetButtonColor(3, kBlack, true);
    const QImage shot = Shot(*other);
    EXPECT_EQ(Find(shot, qRgb(255, 0, 0)), QRect(3, 10, 10, 10)); // the icon 3 pixels from the left
    // The caption is centred in the rest: its dark pixels lie right of the icon.
    QRect text;
    // Collects dark pixels instead of one exact colour because text edges are smoothed. Red has to
    // be excluded by name: its qGray is 87, below the limit of 100, and the icon would count as
    // text.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100 && shot.pixel(x, y) != qRgb(255, 0, 0))
                text |= QRect(x, y, 1, 1);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GT(text.left(), 13);
    // The space right of the icon runs from 13 to 90, so its middle is 13 + 77 / 2 = 51. Three
    // pixels of slack allow for the shapes of the glyphs.
    EXPECT_NEAR(text.center().x(), 13 + (90 - 13) / 2, 3);
    SaveScreenshot(*other, "skinbutton-caption");
}

} // namespace
