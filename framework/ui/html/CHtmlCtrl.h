// An HTML pane as a child control of a form: made in the place of a placeholder control of the form's layout,
// and kept by its owner as a member (it ends with its owner, never on its own).
#pragma once

#include "framework/ui/html/CFixHtmlView.h"

class CHtmlCtrl : public CFixHtmlView
{
    Q_OBJECT

public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Takes the place of `staticControl`: its parent, geometry, place in the parent's layout and object name; the
    // placeholder is deleted. 0, with nothing changed, when there is none or it has no parent.
    int CreateFromStatic(QWidget* staticControl);
};
