#include "app/QnbeApp.h"

#include "framework/Paths.h"
#include "framework/ui/CWaitDlg.h"
#include "game/ui/GameSounds.h"

QnbeApp::QnbeApp() : m_notify(*this), m_skins(GetGameIniPath("qnbe"), GetExeDir())
{
    SetSkinManager(&m_skins);
    SetNotify(&m_notify);
    InstallGameSounds(*this);
}

QnbeApp::~QnbeApp()
{
    SetSoundOutput({});
    SetNotify(nullptr);
    SetSkinManager(nullptr);
}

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
