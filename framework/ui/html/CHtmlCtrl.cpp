#include "framework/ui/html/CHtmlCtrl.h"

#include <QLayout>

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : CFixHtmlView(parent) {}

int CHtmlCtrl::CreateFromStatic(QWidget* staticControl)
{
    if (!staticControl || !staticControl->parentWidget())
        return 0;
    QWidget* parent = staticControl->parentWidget();
    setParent(parent);
    setGeometry(staticControl->geometry());
    setObjectName(staticControl->objectName());
    if (QLayout* layout = parent->layout())
        delete layout->replaceWidget(staticControl, this);
    delete staticControl;
    show();
    return 1;
}
