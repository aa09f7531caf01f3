// Sounds held as resources of type "SOUND" (our own WAVs, compiled in), played from memory.
#pragma once

#include <QByteArray>

// The bytes of sound resource id; empty when there is no such resource.
QByteArray FindSoundResource(int id);

// Plays sound resource id asynchronously, without the default sound and without disturbing a sound that plays
// (SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_NOSTOP): while an asynchronous sound plays, nothing is played;
// behind synchronous sounds it waits its turn.
// Non-zero when the sound was started; a missing resource plays nothing and gives 0.
int PlaySoundRes(int id);

// Plays sound resource id with the caller's flags (SND_ASYNC, SND_NOSTOP; without SND_ASYNC the sound plays to
// its end before any later one) combined with SND_NODEFAULT and SND_MEMORY.
int PlaySoundResEx(int id, unsigned flags);
