#pragma once
// The FTP upload of a saved GIF to the publisher's image server. Static, as the rest of
// the game calls it; one upload is tracked at a time.
//
// Settings (data folder's settings.json): "share.ftp_host" (the upload side, as
// "ftp://host:port/dir/"; empty keeps uploads off), "share.ftp_user", "share.ftp_password"
// (never logged), "share.image_base_url" (the plain-HTTP address the uploaded file is
// reachable under) and "share.ftp_require_tls" (false: TLS is taken when the server
// offers it).
#include <functional>
#include <string>

class Uploader {
public:
    using CompleteCallback = std::function<void(bool success, const std::string& url)>;
    using ProgressCallback = std::function<void(int percent)>;

    // Uploads the file; progress 0..100 ascending, then the completion with the file's
    // public address (passed on failure too). Both run on the main thread, never inside
    // this call unless the upload cannot start at all.
    static void UploadFile(const std::string& filePath, CompleteCallback complete, ProgressCallback progress);

    // The name of the latest upload's file.
    static const std::string& fileName();
    static bool uploading();
    // Forgets the kept callbacks and the "off" notice (tests).
    static void ResetForTests();
};
