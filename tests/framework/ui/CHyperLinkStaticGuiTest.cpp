/*
 * Checks a link label's tooltip, cursor, colours, hover state and fitted geometry. The first test
 * sends enter and leave events straight to the widget and can read the result on the next line
 * because delivery is synchronous. The last test moves the pointer over an exposed window instead,
 * so Qt itself decides when the label is entered or left.
 */
#include "framework/ui/CHyperLinkStatic.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void Enter(QWidget& widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&widget, &event);
}

void Leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

TEST(HyperLinkTest, TargetTooltipCursorAndColours)
{
    QWidget parent;
    CHyperLinkStatic link(QStringLiteral("abc"), &parent);
    EXPECT_EQ(link.GetLinkTarget(), "abc");
    EXPECT_EQ(link.toolTip(), "abc");
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(link.font().underline());
    EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 238));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 238));
    parent.show();

    Enter(link);
    EXPECT_TRUE(link.IsHovering());
    // Until SetLinkColors is called, the hover colour is the application palette's highlight.
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::Highlight));
    Leave(link);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 238));

    link.SetVisited(true);
    EXPECT_EQ(link.CurrentColor(), QColor(85, 26, 139));
    // Colours are given as 0xBBGGRR; the second is the visited colour and the third the hover
    // colour, so 0xFF0000 shows as blue (0, 0, 255). Hover wins over visited, which is still set
    // here.
    link.SetLinkColors(0x0000FF, 0x00FF00, 0xFF0000);
    EXPECT_EQ(link.CurrentColor(), QColor(0, 255, 0));
    Enter(link);
    EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 255));

    // Hover ends when the control goes away or is disabled; nothing holds the mouse meanwhile.
    link.hide();
    EXPECT_FALSE(link.IsHovering());
    link.show();
    Enter(link);
    link.setEnabled(false);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    link.SetLinkTarget(QStringLiteral("https://example.org/"));
    EXPECT_EQ(link.toolTip(), "https://example.org/");
    link.SetUnderline(true);
    EXPECT_TRUE(link.font().underline());
}

TEST(HyperLinkTest, FitToTextKeepsTheSideItsAlignmentAnchors)
{
    QWidget parent;
    CHyperLinkStatic link(QString::fromUtf8("玩家主页"), &parent);
    const QFontMetrics metrics(link.font());
    const int w = metrics.horizontalAdvance(link.text());
    const int h = metrics.height();
    struct Case {
        Qt::Alignment align;
        QRect want;
    };
    const Case cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, QRect(10, 20, w, h)},
        {Qt::AlignRight | Qt::AlignTop, QRect(10 + 200 - w, 20, w, h)},
        {Qt::AlignHCenter | Qt::AlignTop, QRect(10 + (200 - w) / 2, 20, w, h)},
        {Qt::AlignLeft | Qt::AlignVCenter, QRect(10, 20 + (60 - h) / 2, w, h)},
    };
    for (const Case& c : cases) {
        // Each round restarts from the full box because the previous fit shrank the label. A
        // centred text 60 wide would land at x = 10 + (200 - 60) / 2 = 80.
        link.setGeometry(10, 20, 200, 60);
        link.setAlignment(c.align);
        link.FitLinkToText(); // off: nothing changes
        EXPECT_EQ(link.geometry(), QRect(10, 20, 200, 60));
        link.SetFitToText(true);
        link.FitLinkToText();
        EXPECT_EQ(link.geometry(), c.want);
        // Switched off again so that the first fit of the next round is once more a no-op.
        link.SetFitToText(false);
    }
}

} // namespace

namespace {

TEST(HyperLinkTest, HoverFollowsTheMouseWithoutHoldingIt)
{
    QWidget parent;
    parent.resize(300, 100);
    CHyperLinkStatic link(QStringLiteral("abc"), &parent);
    link.setGeometry(10, 10, 100, 20);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // (30, 20) lies inside the label, which spans x 10 to 109 and y 10 to 29; (200, 80) is outside
    // it but still in the parent.
    QTest::mouseMove(parent.windowHandle(), QPoint(30, 20));
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseMove(parent.windowHandle(), QPoint(200, 80));
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 238));
}

} // namespace
