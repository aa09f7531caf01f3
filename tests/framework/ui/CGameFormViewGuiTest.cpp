#include "framework/ui/CGameFormView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SizeMemoTest, StoresOnlyRealChanges)
{
    SizeMemo memo;
    struct Step {
        int cx, cy, result, storedCx, storedCy;
    };
    const Step steps[] = {
        {300, 200, 1, 300, 200},
        {300, 200, 0, 300, 200}, // the same size again
        {0, 0, 0, 300, 200},     // minimised
        {0, 150, 0, 300, 200},
        {300, 150, 1, 300, 150},
        {300, 200, 1, 300, 200}, // restored
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.cx) + "x" + std::to_string(s.cy));
        EXPECT_EQ(memo.Update(s.cx, s.cy), s.result);
        EXPECT_EQ(memo.Width(), s.storedCx);
        EXPECT_EQ(memo.Height(), s.storedCy);
    }
}

class Pane : public CGameFormView
{
public:
    Pane() : CGameFormView(nullptr) {}
    int OnSize(int type, int cx, int cy) override
    {
        const int changed = CGameFormView::OnSize(type, cx, cy);
        layouts += changed;
        return changed;
    }
    int layouts = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkGreen);
    }
};

TEST(FormViewTest, LaysOutOnRealResizesAndRedrawsAtOnce)
{
    Pane pane;
    EXPECT_TRUE(pane.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(pane.GetApp(), nullptr);
    pane.resize(200, 100);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    const int after = pane.layouts;
    pane.resize(200, 100);
    EXPECT_EQ(pane.layouts, after);
    pane.resize(240, 100);
    EXPECT_EQ(pane.layouts, after + 1);
    EXPECT_EQ(pane.GetClientWidth(), 240);
    const int paints = pane.paints;
    pane.Redraw();
    EXPECT_EQ(pane.paints, paints + 1);
    pane.ShowView(0);
    EXPECT_FALSE(pane.isVisible());
    pane.ShowView(5);
    EXPECT_TRUE(pane.isVisible());
}

} // namespace
