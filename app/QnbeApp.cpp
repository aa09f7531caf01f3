#include "app/QnbeApp.h"

#include "framework/Paths.h"
#include "framework/ui/CWaitDlg.h"

QnbeApp::QnbeApp()
    : CGameApp("qnbe", kDefaultPort, kVersionMajor, kVersionMinor), m_connection(*this), m_notify(*this),
      m_skins(GetGameIniPath("qnbe"), GetExeDir())
{
}

QnbeApp::~QnbeApp() = default;

void QnbeApp::LoadSkin()
{
    m_skins.LoadSkin();
    if (m_wait != nullptr)
        m_wait->OnSkinReload(m_skins.GetSkinPath());
}

void QnbeApp::UnloadSkin()
{
    m_skins.UnloadSkin();
}
