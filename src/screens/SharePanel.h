#pragma once
// The share of a failed run: the panel plays the run's recording back; its share button
// saves the recording as a GIF, uploads it (Uploader) and opens the share sheet with a
// fixed text and the file's public address.
#include <filesystem>
#include <string>

#include "platform/engine/Engine.h"

class GifPlayer;
class GifRecorder;
class MasterManager;
class RawImage;

class SharePanel : public Behaviour<SharePanel> {
public:
    Handle<RawImage> recordImg;          // where the recording plays; scene data
    Handle<GifPlayer> gifPlayer;         // made on the first enable
    Handle<MasterManager> masterManager; // scene data; else found by the name "MasterManager"
    std::string shareUrl;                // the uploaded GIF's address; empty until an upload succeeds

    void OnShareGifFileClick();
    void ShareGif();

    // Whether this panel holds the screen lock (a save or an upload is under way).
    bool busy() const { return m_busy; }
    // Whether a share is under way: from the press to the share sheet's answer (or to the
    // failure's dialog). Presses in between do nothing.
    bool sharing() const { return m_bSharing; }

    void RemapReferences(const CloneMap& map) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    GifRecorder* Recorder();
    void Subscribe();
    void OnFileSaved(int id, const std::filesystem::path& path);
    void OnUploadComplete(bool success, const std::string& url);
    void Lock();
    void Unlock();

    GifRecorder* m_subscribedTo = nullptr;
    std::weak_ptr<const void> m_subscribedLife;
    bool m_busy = false;
    bool m_bSharing = false;
    int m_shareTake = -1;  // the recorder's take that shareUrl shows
    int m_saveTake = -1;   // the take being saved and uploaded
};
