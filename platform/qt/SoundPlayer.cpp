#include "platform/qt/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

// ---- the audio device ----

struct CAudioDeviceSink::Output {
    QByteArray samples;
    QBuffer buffer;
    std::unique_ptr<QAudioSink> sink;
};

CAudioDeviceSink::CAudioDeviceSink() = default;

CAudioDeviceSink::~CAudioDeviceSink()
{
    if (m_output && m_output->sink)
        m_output->sink->stop();
}

void CAudioDeviceSink::Start(int, const QByteArray& wav, const WaveInfo& info)
{
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no audio device: silent
    QAudioFormat format;
    format.setSampleRate(info.sampleRate);
    format.setChannelCount(info.channels);
    format.setSampleFormat(info.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    auto output = std::make_unique<Output>();
    output->samples = wav.mid(static_cast<qsizetype>(info.dataOffset), static_cast<qsizetype>(info.dataBytes));
    output->buffer.setData(output->samples);
    if (!output->buffer.open(QIODevice::ReadOnly))
        return;
    output->sink = std::make_unique<QAudioSink>(device, format);
    output->sink->start(&output->buffer);
    m_output = std::move(output);
}

void CAudioDeviceSink::Stop()
{
    if (m_output && m_output->sink)
        m_output->sink->stop();
    m_output.reset();
}

// ---- the recording sink ----

void CRecordingSoundSink::Start(int id, const QByteArray& wav, const WaveInfo&)
{
    m_log->push_back("start " + std::to_string(id));
    *m_last = wav;
}

void CRecordingSoundSink::Stop() { m_log->push_back("stop"); }

// ---- the player ----

SoundPlayer& SoundPlayer::Instance()
{
    static SoundPlayer* player = new SoundPlayer; // lives to the end of the process, like the sound system
    return *player;
}

SoundPlayer::SoundPlayer() : m_sink(std::make_unique<CAudioDeviceSink>())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SoundPlayer::OnSoundEnded);
}

SoundPlayer::~SoundPlayer() = default;

int SoundPlayer::Play(int id, const QByteArray& wav, unsigned flags)
{
    WaveInfo info;
    std::string error;
    if (!ParseWave(reinterpret_cast<const std::uint8_t*>(wav.constData()), static_cast<std::size_t>(wav.size()), info,
                   error))
        return 0;
    // A synchronous sound would still hold the caller; what the caller asks for next comes after it. So the
    // sound that plays at the moment of this request is the asynchronous one at the end of the queue, if any.
    const bool asyncPlaying = !m_queue.empty() && !m_queue.back().sync;
    if ((flags & SND_NOSTOP) != 0 && asyncPlaying)
        return 0;
    // That asynchronous sound plays until the next request: this request ends it.
    if (asyncPlaying) {
        if (m_queue.size() == 1) {
            m_timer.stop();
            m_sink->Stop();
        }
        m_queue.pop_back();
    }
    m_queue.push_back(Entry{id, wav, info, (flags & SND_ASYNC) == 0});
    if (m_queue.size() == 1)
        StartHead();
    return 1;
}

void SoundPlayer::StartHead()
{
    const Entry& head = m_queue.front();
    m_sink->Start(head.id, head.wav, head.info);
    m_timer.start(static_cast<int>(std::min<std::int64_t>(head.info.DurationMs(), std::int64_t{60} * 60 * 1000)));
}

void SoundPlayer::OnSoundEnded()
{
    if (m_queue.empty())
        return;
    // The sound ran out by itself: the sink is not stopped (it would cut nothing), the next start replaces it.
    m_queue.pop_front();
    if (!m_queue.empty())
        StartHead();
}

void SoundPlayer::StopAll()
{
    m_timer.stop();
    if (!m_queue.empty())
        m_sink->Stop();
    m_queue.clear();
}

void SoundPlayer::SetSink(std::unique_ptr<ISoundSink> sink)
{
    StopAll();
    m_sink = sink ? std::move(sink) : std::make_unique<CAudioDeviceSink>();
}
