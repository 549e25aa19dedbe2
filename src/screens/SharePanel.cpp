/*
 * A press on the share button starts a chain of callbacks: the recorder saves the GIF, its
 * fileSaved event starts the upload, and the upload's end opens the share sheet after a short
 * delay. Two flags follow it: m_busy goes with the input lock during save and upload, while
 * m_bSharing lasts until the sheet answers or a failure is shown. The uploaded address is kept
 * with its take number, so the same recording can be shared again without a second upload.
 */
#include "screens/SharePanel.h"

#include "core/MasterManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/base/Log.h"
#include "platform/media/GifRecorder.h"
#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"
#include "services/Uploader.h"

namespace {
// In seconds. OnUploadComplete waits this long after a success as well as after a failure.
constexpr float kFailDialogDelay = 0.1f;
constexpr const char* kShareText = "通关失败了,快来帮帮我";
}  // namespace

void SharePanel::RemapReferences(const CloneMap& map) { map.RemapInPlace(recordImg, gifPlayer, masterManager); }

GifRecorder* SharePanel::Recorder() {
    if (!masterManager) masterManager = MasterManager::Find();
    return masterManager ? masterManager->GifRecorder() : nullptr;
}

void SharePanel::Subscribe() {
    GifRecorder* rec = Recorder();
    // The address alone does not identify a recorder, since a new one may be allocated where a
    // destroyed one stood. The expired life token tells them apart, and one living recorder is
    // subscribed to only once.
    if (!rec || (rec == m_subscribedTo && !m_subscribedLife.expired())) return;
    rec->fileSaved().Subscribe(this, &SharePanel::OnFileSaved);
    m_subscribedTo = rec;
    m_subscribedLife = rec->LifeToken();
}

void SharePanel::Start() {
    Subscribe();
    if (!m_subscribedTo) Log::Warning("SharePanel: no GIF recorder yet; the panel subscribes when it has one");
}

void SharePanel::OnEnable() {
    Subscribe();
    GifRecorder* rec = Recorder();
    // A later run's recording is not the one the kept address shows.
    if (!shareUrl.empty() && rec && rec->take() != m_shareTake) shareUrl.clear();
    if (!gifPlayer && recordImg) {
        GifPlayer& p = recordImg->gameObject().AddComponent<GifPlayer>();
        p.Bind(rec, recordImg.get());
        gifPlayer = &p;
    }
    if (!gifPlayer) {
        Log::Error("SharePanel: no record image to play the recording on");
        return;
    }
    // A lock already held (a running save, a dialog's owner) is not ours to lift.
    const bool held = InputLock::locked();
    InputLock::SetLocked(true);
    gifPlayer->Play();
    if (!held) InputLock::SetLocked(false);
}

// A panel destroyed during a save or an upload would otherwise leave the input locked, as its
// callbacks do nothing once it is gone.
void SharePanel::OnDestroy() { Unlock(); }

void SharePanel::Lock() {
    m_busy = true;
    InputLock::SetLocked(true);
}

void SharePanel::Unlock() {
    // Lifts only a lock this panel took, so a second call, or one from OnDestroy when idle, cannot
    // release someone else's.
    if (!m_busy) return;
    m_busy = false;
    InputLock::SetLocked(false);
}

void SharePanel::OnShareGifFileClick() {
    // One share at a time, as the clear panel's: a second press (a double tap, or one in
    // the moment between the upload's end and its sheet) would open a second sheet or
    // start a second upload.
    if (m_bSharing) return;
    if (!shareUrl.empty()) {
        ShareGif();
        return;
    }
    if (m_busy) return;  // a save or upload is running; its end unlocks
    // Tried again here because the recorder may have appeared after Start and OnEnable; without
    // the subscription, a saved file would never reach the upload.
    Subscribe();
    GifRecorder* rec = Recorder();
    if (!rec) {
        Log::Error("SharePanel: no GIF recorder on the MasterManager; nothing to share");
        Mobile::ShowMessage("分享", "没有可以分享的录像");
        return;
    }
    m_bSharing = true;
    Lock();
    // Noted at the press, since the recorder may be on a later take by the time the upload ends.
    m_saveTake = rec->take();
    Handle<SharePanel> self(this);
    // A save can fail in two ways: refused at once, through the returned result, or later, through
    // done. Each path has to unlock and clear m_bSharing, or every later press would be ignored.
    Result<int> save = rec->Save({.done =
                                      [self](const GifSaveResult& r) {
                                          if (!self || r.ok) return;  // a saved file goes on through fileSaved
                                          Log::Warning("SharePanel: the GIF was not saved: {}", r.error);
                                          self->Unlock();
                                          self->m_bSharing = false;
                                          Mobile::ShowMessage("分享", "GIF保存失败,请再试一次");
                                      },
                                  .owner = LifeToken()});
    if (!save) {
        Log::Error("SharePanel: {}", save.error());
        Unlock();
        m_bSharing = false;
        Mobile::ShowMessage("分享", "没有可以分享的录像");
    }
}

void SharePanel::OnFileSaved(int id, const std::filesystem::path& path) {
    Log::Info("SharePanel: GIF {} saved, uploading", id);
    Handle<SharePanel> self(this);
    Uploader::UploadFile(
        path.string(),
        [self](bool success, const std::string& url) {
            if (!self) {
                Log::Info("SharePanel: an upload ended after its panel went away; dropped");
                return;
            }
            self->OnUploadComplete(success, url);
        },
        nullptr);
}

void SharePanel::OnUploadComplete(bool success, const std::string& url) {
    // Input opens before the delay, but m_bSharing stays set, so a press in the gap is still
    // turned away.
    Unlock();
    Mobile::DelayedCall(
        kFailDialogDelay,
        [this, success, url] {
            if (!success) {
                m_bSharing = false;
                Mobile::ShowMessage("上传失败", "GIF上传失败请检查网络");
                return;
            }
            // Address and take are stored as a pair for the check in OnEnable: an address from
            // take 4 is dropped once the recorder is at take 5.
            shareUrl = url;
            m_shareTake = m_saveTake;
            ShareGif();
        },
        *this);
}

void SharePanel::ShareGif() {
    // Set here too, because a press that reuses a kept address comes straight here without passing
    // the assignment in OnShareGifFileClick.
    m_bSharing = true;
    Handle<SharePanel> self(this);
    Mobile::Share({.text = kShareText, .url = shareUrl, .image = nullptr},
                  [self](Mobile::ShareResult r) {
                      // Any answer from the sheet ends the share, not just a success, so the
                      // button works again after a failed one.
                      if (self) self->m_bSharing = false;
                      Analytics::SocialShare("failed-gif");
                      Mobile::ShowMessage("分享", r == Mobile::ShareResult::Success ? "分享成功" : "分享失败");
                  },
                  *this);
}
