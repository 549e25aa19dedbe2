#pragma once
// Keeps the errors the game logs under "savelog" in the plain store (the newest 200) and
// mails the kept list to the developers the next time a reporter is enabled. New errors
// wait in memory and are stored at most once a frame, in one transaction that does not
// wait for the disk (and when the reporter goes or the game quits). The mail goes out in
// the background over SMTP with STARTTLS and a verified certificate; one mail at a time
// for the whole game, so a scene reloaded while it travels never sends its entries again.
// The entries it carried leave the store once the server has taken it, reporter or none.
//
// Settings: "crash_mail.host" (empty: nothing is mailed, errors are still kept),
// "crash_mail.port" (587), "crash_mail.sender" (also the login), "crash_mail.password",
// "crash_mail.recipient".
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Result.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"

class VelmorCrashReporter : public Behaviour<VelmorCrashReporter> {
public:
    static constexpr const char* kSaveKey = "savelog";
    static constexpr size_t kMaxEntries = 200;

    struct Logs {
        std::string condition;
        std::string stackTrace;
        std::string type;
        std::string dateTime;
        std::string version;
        friend bool operator==(const Logs&, const Logs&) = default;
    };

    struct LogSaver {
        static Status saveData(const std::string& key, const std::vector<Logs>& list);
        // An absent, empty or unreadable text gives an empty list.
        static std::vector<Logs> loadData(const std::string& key);
        static std::string loadDataForString(const std::string& key);
        static Status deleteData(const std::string& key);
    };

    bool developMode = true;
    bool enableSave = true;  // carried, not read
    bool enableMailing = true;
    std::vector<Logs> logInfoList;

    // Whether a mail is on its way (this reporter's or an earlier one's).
    bool mailing() const;
    // Stores what was caught since the last store; the frame does it, and so do the
    // reporter's going and the game's quit.
    void Flush();

    // The application's version written into each entry.
    static std::string ApplicationVersion();
    // Local time now as "yyyy-MM-ddTHH:mm:sszzz" (2024-05-01T13:45:07+08:00).
    static std::string LocalNow();
    // Forgets that the missing mail settings were reported; tests.
    static void ResetStaticStateForTests();

    VelmorCrashReporter() = default;
    VelmorCrashReporter(const VelmorCrashReporter& o)
        : Behaviour(o), developMode(o.developMode), enableSave(o.enableSave), enableMailing(o.enableMailing) {}

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnApplicationQuit() override;

private:
    struct Inbox;

    void MailStep();
    static void OnMailDone(const NetResult& result, const std::vector<Logs>& mailed);
    void HandleLog(const LogMessage& message);
    void Drain();  // what other threads logged
    void Capture(Logs entry);
    // The list and the saved text of each entry, kept together.
    void SetList(std::vector<Logs> list);
    std::string SavedText() const;

    std::shared_ptr<Inbox> m_inbox;
    int m_iSubscription = 0;
    std::vector<std::string> m_entryTexts;  // each entry of logInfoList in its saved form
    size_t m_unsaved = 0;                   // the newest entries not stored yet
    size_t m_failedUnsaved = 0;             // how many the store refused last time
    std::string m_storedText;               // the text under "savelog" as this reporter last saw it
    bool m_bInHandler = false;
    bool m_bRemoved = false;
};
