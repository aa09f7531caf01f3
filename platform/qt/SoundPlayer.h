// Plays WAV sounds held in memory, the way the Windows sound call with these flags does, on the UI thread.
//
// On Windows a synchronous sound holds its caller until it ends, so every later request comes after it. The
// player keeps that order without blocking: its queue holds the sound that plays, the synchronous sounds behind
// it and at most one asynchronous sound at the end. A request is taken as made once the synchronous sounds ahead
// of it have ended: it ends the asynchronous sound at the end of the queue (the one that would be playing then)
// and takes its place; with SND_NOSTOP it is refused instead when there is such a sound. A sound's end is timed
// from its own length, so the order is the same whether or not an audio device is there; the sink does the
// actual output and stays silent when there is no device.
#pragma once

#include "platform/WaveFile.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// Flags of the sound call.
constexpr unsigned SND_SYNC = 0x0000;
constexpr unsigned SND_ASYNC = 0x0001;
constexpr unsigned SND_NODEFAULT = 0x0002;
constexpr unsigned SND_MEMORY = 0x0004;
constexpr unsigned SND_NOSTOP = 0x0010;

// Where the samples go: the audio device, or a recording sink in tests.
class ISoundSink
{
public:
    virtual ~ISoundSink() = default;
    // Starts one sound; the bytes are a whole WAV file, info tells where its samples are.
    virtual void Start(int id, const QByteArray& wav, const WaveInfo& info) = 0;
    // Cuts the sound that plays short. A sound that ran to its end is not stopped: the next Start replaces it.
    virtual void Stop() = 0;
};

// The default sink: Qt Multimedia's default audio output, silent when there is none or it refuses the format.
class CAudioDeviceSink : public ISoundSink
{
public:
    CAudioDeviceSink();
    ~CAudioDeviceSink() override;
    void Start(int id, const QByteArray& wav, const WaveInfo& info) override;
    void Stop() override;

private:
    struct Output;
    std::unique_ptr<Output> m_output;
};

// A sink for tests: it records what it is asked to do, one line per call ("start 2006", "stop").
class CRecordingSoundSink : public ISoundSink
{
public:
    void Start(int id, const QByteArray& wav, const WaveInfo& info) override;
    void Stop() override;
    // The calls so far, oldest first; shared so that a test can read them after handing the sink over.
    std::shared_ptr<std::vector<std::string>> Log() const { return m_log; }
    // The bytes of the last sound started.
    std::shared_ptr<QByteArray> LastSound() const { return m_last; }

private:
    std::shared_ptr<std::vector<std::string>> m_log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<QByteArray> m_last = std::make_shared<QByteArray>();
};

class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    // The player of the process, made on first use; use it from the UI thread only.
    static SoundPlayer& Instance();

    SoundPlayer();
    ~SoundPlayer() override;

    // Plays a WAV file held in memory with the flags of the sound call. Non-zero when the sound was taken (it
    // plays or waits its turn); 0 when the bytes are no playable WAV or SND_NOSTOP met a playing sound.
    int Play(int id, const QByteArray& wav, unsigned flags);
    // Stops the sound that plays and drops the waiting ones.
    void StopAll();
    // True while a sound plays or waits.
    bool IsBusy() const { return !m_queue.empty(); }
    // Hands the output to another sink (tests); null goes back to the audio device. Stops what plays.
    void SetSink(std::unique_ptr<ISoundSink> sink);

private:
    struct Entry {
        int id;
        QByteArray wav;
        WaveInfo info;
        bool sync;
    };
    void StartHead();
    void OnSoundEnded();

    std::deque<Entry> m_queue; // the head plays
    QTimer m_timer;
    std::unique_ptr<ISoundSink> m_sink;
};
