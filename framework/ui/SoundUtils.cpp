#include "framework/ui/SoundUtils.h"

#include "platform/qt/SoundPlayer.h"
#include "resources/SoundResources.h"

#include <QFile>
#include <QString>

QByteArray FindSoundResource(int id)
{
    InitSoundResources();
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int PlaySoundResEx(int id, unsigned flags)
{
    const QByteArray wav = FindSoundResource(id);
    if (wav.isEmpty())
        return 0;
    return SoundPlayer::Instance().Play(id, wav, flags | SND_NODEFAULT | SND_MEMORY);
}

int PlaySoundRes(int id) { return PlaySoundResEx(id, SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_NOSTOP); }
