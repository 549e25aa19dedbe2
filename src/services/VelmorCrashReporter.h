#pragma once
// Keeps the errors the game logs under "savelog" in the plain store (the newest 200) and
// mails the kept list to the developers the next time a reporter is enabled. The mail
// goes out in the background over SMTP with STARTTLS and a verified certificate; the
// entries it carried leave the store only once the server has taken it.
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

    // Whether a mail is on its way.
    bool mailing() const { return m_mail.active(); }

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
    void Update() override;
    void OnDisable() override;

private:
    struct Inbox;

    void MailStep();
    void OnMailDone(const NetResult& result, const std::vector<Logs>& mailed);
    void HandleLog(const LogMessage& message);
    void Capture(Logs entry);
    // The reporter's own lines are not kept: a failed mail would otherwise grow the list
    // it failed to send at every start.
    template <typename... Args>
    void OwnError(fmt::format_string<Args...> f, Args&&... args);

    std::shared_ptr<Inbox> m_inbox;
    int m_iSubscription = 0;
    NetRequest m_mail;
    bool m_bInHandler = false;
    bool m_bRemoved = false;
};
