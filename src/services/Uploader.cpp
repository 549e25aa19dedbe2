#include "services/Uploader.h"

#include <filesystem>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/net/Net.h"

namespace {

struct State {
    Uploader::CompleteCallback complete;
    Uploader::ProgressCallback progress;
    std::string fileName;
    NetRequest request;
    bool toldOff = false;
};

State& S() {
    static State s;
    return s;
}

std::string PublicUrl(const std::string& name) {
    std::string base = Settings::GetString("share.image_base_url", "");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + Net::UrlEncode(name);
}

// Calls the kept completion once and drops both callbacks first, so it may start another upload.
void Finish(bool ok, const std::string& url) {
    State& s = S();
    Uploader::CompleteCallback done = std::move(s.complete);
    s.complete = nullptr;
    s.progress = nullptr;
    if (done) done(ok, url);
}

}  // namespace

void Uploader::UploadFile(const std::string& filePath, CompleteCallback complete, ProgressCallback progress) {
    State& s = S();
    if (s.request.active()) {
        // Its report would carry this file's callbacks and address: it belongs to no one now.
        Log::Warning("Uploader: the upload of {} is dropped for a newer one", s.fileName);
        s.request.Cancel();
    }
    s.complete = std::move(complete);
    s.progress = std::move(progress);
    s.fileName = std::filesystem::path(filePath).filename().string();
    const std::string url = PublicUrl(s.fileName);

    std::string host = Settings::GetString("share.ftp_host", "");
    if (host.empty()) {
        if (!s.toldOff) Log::Info("Uploader: no FTP host set (share.ftp_host), so GIF uploads are off");
        s.toldOff = true;
        Finish(false, url);
        return;
    }
    if (host.back() != '/') host += '/';
    UploadRequest req;
    req.url = host + Net::UrlEncode(s.fileName);
    req.user = Settings::GetString("share.ftp_user", "");
    req.password = Settings::GetString("share.ftp_password", "");
    req.file = filePath;
    req.requireTls = Settings::GetBool("share.ftp_require_tls", false);
    Log::Info("Uploader: STOR {}", Net::ScrubUrl(req.url));
    // Nothing but the request is captured: a completion after a newer upload started is cancelled above.
    s.request = Net::Upload(
        std::move(req),
        [url](const NetResult& r) {
            S().request = {};
            if (r.ok) Log::Info("File Uploaded:");
            else Log::Error("File Uploaded:{}", r.error);
            Finish(r.ok, url);
        },
        [](int percent) {
            Log::Info("Uploading Progreess: {}", percent);
            if (ProgressCallback p = S().progress) p(percent);
        });
}

const std::string& Uploader::fileName() { return S().fileName; }

bool Uploader::uploading() { return S().request.active(); }

void Uploader::ResetForTests() {
    S().request.Cancel();
    S() = State{};
}
