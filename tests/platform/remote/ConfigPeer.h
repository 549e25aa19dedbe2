#pragma once
// A remote-config server on loopback for the tests: records every request and answers
// with the scripted replies in turn (the last one again once they run out).
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/NetPeers.h"  // IWYU pragma: export

namespace remotetest {

struct Reply {
    int status = 200;
    std::string body;
};

struct Recorded {
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> params;  // decoded, in order
};

class ConfigPeer {
public:
    ConfigPeer() {
        http.server.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            Recorded r{req.target, {}};
            for (auto& [k, v] : req.params) r.params.emplace_back(k, v);
            requests.push_back(std::move(r));
            Reply reply = replies.empty() ? Reply{404, ""} : replies.front();
            if (replies.size() > 1) replies.erase(replies.begin());
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
    }
    bool Start() { return http.Start(); }
    std::string Url() const { return http.Url("/config"); }
    void Script(std::vector<Reply> r) {
        std::lock_guard lock(mutex);
        replies = std::move(r);
    }
    std::vector<Recorded> Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }

    nettest::LoopbackServer<httplib::Server> http;

private:
    std::mutex mutex;
    std::vector<Reply> replies;
    std::vector<Recorded> requests;
};

}  // namespace remotetest
