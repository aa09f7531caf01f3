// CTimedMsgBox: the modal countdown box. The caller waits for its answer, IDOK or IDCANCEL; a box nobody
// answers answers Cancel when Cancel is enabled and OK when it is not. DoModal runs it; the seconds that were
// left stay in m_seconds.
#pragma once

#include "framework/ui/CTimedBoxDialog.h"

class CTimedMsgBox : public CTimedBoxDialog
{
    Q_OBJECT

public:
    explicit CTimedMsgBox(QWidget* owner);

    // Shows the box and waits for its answer (IDOK or IDCANCEL).
    int DoModal();
    // Starts the box without waiting (tests drive it and read result()).
    void Start();

    void OnOK() override;
    void OnCancel() override;
};
