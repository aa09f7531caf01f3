// ScriptedLink: a connection class (CGameConnection or one derived from it) whose transport is replaced by a
// script, so the request call, every builder's body and every reply handling run without a socket. It records
// each request as the transport would have sent it (id, body bytes, wait flag, time-out) and answers from a queue
// of scripted outcomes: a reply (code and data), no reply in time, or a failed send. An optional step advances
// the injected monotonic clock while a request "waits", for the reply-time statistics.
#pragma once

#include "platform/Clock.h"
#include "transport/NetMessage.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

struct SentRequest {
    int id = 0;
    std::vector<unsigned char> body;
    int wait = 0;
    int timeoutMs = 0;
};

struct ScriptedReply {
    enum Kind { Reply, TimeOut, SendFails } kind = Reply;
    int code = 10;
    std::vector<unsigned char> data;
    std::uint64_t takesMs = 0; // added to the injected clock while the request waits
};

inline ScriptedReply Answer(int code, std::vector<unsigned char> data = {}, std::uint64_t ms = 0)
{
    ScriptedReply r;
    r.code = code;
    r.data = std::move(data);
    r.takesMs = ms;
    return r;
}

inline ScriptedReply NoReply(std::uint64_t ms = 0)
{
    ScriptedReply r;
    r.kind = ScriptedReply::TimeOut;
    r.takesMs = ms;
    return r;
}

inline ScriptedReply SendFailure()
{
    ScriptedReply r;
    r.kind = ScriptedReply::SendFails;
    return r;
}

inline std::vector<unsigned char> TextBytes(const std::string& text, bool nul = true)
{
    std::vector<unsigned char> v(text.begin(), text.end());
    if (nul)
        v.push_back(0);
    return v;
}

template <typename Base> class ScriptedLink : public Base
{
public:
    // The connection's own constructor arguments (its application).
    template <typename... Args> explicit ScriptedLink(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        SetMonotonicHook([this] { return m_now; });
    }
    ~ScriptedLink() override { SetMonotonicHook({}); }

    int IsConnected() const override { return m_connected ? 1 : 0; }

    int SendRequest(const MsgContext* context, const NetMessage* request, NetMessage* response, int* timedOut,
                    int timeoutMs, std::uint32_t, std::uint32_t, int, const char*, int) override
    {
        SentRequest sent;
        sent.id = static_cast<int>(request->Code());
        if (request->length > 0)
            sent.body.assign(request->data.get(), request->data.get() + request->length);
        sent.wait = static_cast<int>(context->responseWanted);
        sent.timeoutMs = timeoutMs;
        requests.push_back(sent);
        if (!context->responseWanted)
            return 1;
        ScriptedReply r = replies.empty() ? ScriptedReply{} : replies.front();
        if (!replies.empty())
            replies.pop_front();
        m_now += r.takesMs;
        if (r.kind == ScriptedReply::TimeOut) {
            *timedOut = 1;
            return 0;
        }
        if (r.kind == ScriptedReply::SendFails)
            return 0;
        response->SetCode(static_cast<std::uint32_t>(r.code));
        response->SetData(r.data.data(), static_cast<std::int32_t>(r.data.size()));
        return 1;
    }

    void SetConnected(bool on) { m_connected = on; }
    void Script(ScriptedReply r) { replies.push_back(std::move(r)); }
    const SentRequest& Last() const { return requests.back(); }

    std::vector<SentRequest> requests;
    std::deque<ScriptedReply> replies;

private:
    bool m_connected = true;
    std::uint64_t m_now = 1000000;
};
