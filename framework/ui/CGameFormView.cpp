#include "framework/ui/CGameFormView.h"

#include "framework/ui/SkinLib.h"

#include <QResizeEvent>

int SizeMemo::Update(int cx, int cy)
{
    if (cx == 0 || cy == 0 || (cx == m_cx && cy == m_cy))
        return 0;
    m_cx = cx;
    m_cy = cy;
    return 1;
}

CGameFormView::CGameFormView(CGameApp* app, QWidget* parent) : QWidget(parent), m_app(app)
{
    // Each pane paints every pixel of its area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGameFormView::ShowView(int showCommand)
{
    if (showCommand == 0) {
        SkinLibWindowHiding(this);
        hide();
    } else {
        show();
    }
}

void CGameFormView::Redraw()
{
    repaint();
}

int CGameFormView::OnSize(int /*type*/, int cx, int cy)
{
    return m_size.Update(cx, cy);
}

void CGameFormView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(0, event->size().width(), event->size().height());
}
