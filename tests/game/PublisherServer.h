#pragma once
// A stand-in of the publisher's server on loopback (cpp-httplib, a free port): it keeps
// every request it gets and answers each path with the replies a test scripted, in turn,
// the last one again once the script is spent; a path without a script gets 404.
#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/NetPeers.h"

struct ScriptedReply {
    int status = 200;
    std::string body;
};

struct SeenRequest {
    std::string path;                           // decoded
    std::string target;                         // path and query as sent, before decoding
    std::map<std::string, std::string> params;  // decoded
    std::string Query() const {
        auto q = target.find('?');
        return q == std::string::npos ? std::string() : target.substr(q + 1);
    }
};

class PublisherServer {
public:
    PublisherServer() {
        m_http.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            SeenRequest seen{req.path, req.target, {}};
            for (auto& [k, v] : req.params) seen.params[k] = v;
            m_seen.push_back(std::move(seen));
            auto it = m_script.find(req.path);
            if (it == m_script.end() || it->second.empty()) {
                res.status = 404;
                res.set_content("no such page", "text/plain");
                return;
            }
            ScriptedReply r = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
            res.status = r.status;
            res.set_content(r.body, "application/json");
        });
    }

    // Stops the server's threads while what they touch still stands.
    ~PublisherServer() { m_http.Stop(); }
    PublisherServer(const PublisherServer&) = delete;
    PublisherServer& operator=(const PublisherServer&) = delete;

    bool Start() { return m_http.Start(); }
    std::string BaseUrl() const { return m_http.Url(""); }

    // Replaces the script of a path.
    void Script(const std::string& path, std::vector<ScriptedReply> replies) {
        std::lock_guard lock(m_mutex);
        m_script[path] = std::deque<ScriptedReply>(replies.begin(), replies.end());
    }
    void Reply(const std::string& path, std::string body, int status = 200) { Script(path, {{status, std::move(body)}}); }

    std::vector<SeenRequest> Seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    void ClearSeen() {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }

private:
    nettest::LoopbackServer<httplib::Server> m_http;
    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<ScriptedReply>> m_script;
    std::vector<SeenRequest> m_seen;
};
