#include "services/VelmorCrashReporter.h"

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Settings.h"
#include "platform/format/Format.h"
#include "platform/store/Prefs.h"

namespace {

constexpr const char* kVersion = "1.0.0";
constexpr int kDefaultPort = 587;

// Lines logged on other threads wait here for the main thread's next frame.
constexpr size_t kMaxPending = VelmorCrashReporter::kMaxEntries;

// One runaway message must not make every later write of the list huge.
constexpr size_t kMaxTextBytes = 16 * 1024;

std::string Bounded(const std::string& text) {
    if (text.size() <= kMaxTextBytes) return text;
    size_t cut = kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
    return text.substr(0, cut) + " [cut]";
}

// "No mail settings" is said once a process, not at every scene load.
bool g_offNoted = false;

struct MailSettings {
    std::string host, sender, password, recipient;
    int port = kDefaultPort;
    std::string missing;  // the first setting that lacks a value
};

MailSettings ReadMailSettings() {
    MailSettings s;
    s.host = Settings::GetString("crash_mail.host", "");
    s.port = Settings::GetInt("crash_mail.port", kDefaultPort);
    s.sender = Settings::GetString("crash_mail.sender", "");
    s.password = Settings::GetString("crash_mail.password", "");
    s.recipient = Settings::GetString("crash_mail.recipient", "");
    if (s.host.empty()) s.missing = "crash_mail.host";
    else if (s.sender.empty()) s.missing = "crash_mail.sender";
    else if (s.password.empty()) s.missing = "crash_mail.password";
    else if (s.recipient.empty()) s.missing = "crash_mail.recipient";
    else if (s.port <= 0 || s.port > 65535) s.missing = "crash_mail.port";
    return s;
}

}  // namespace

struct VelmorCrashReporter::Inbox {
    std::mutex mutex;
    std::vector<LogMessage> pending;
    std::thread::id mainThread = std::this_thread::get_id();
};

// ---- saved form ----

Status VelmorCrashReporter::LogSaver::saveData(const std::string& key, const std::vector<Logs>& list) {
    nlohmann::json arr = nlohmann::json::array();
    for (const Logs& l : list)
        arr.push_back({{"ErrorMsg", l.condition},
                       {"StackTrace", l.stackTrace},
                       {"LogType", l.type},
                       {"Time", l.dateTime},
                       {"Version", l.version}});
    nlohmann::json doc = {{"list", std::move(arr)}};
    // Replacement characters for bytes that are not UTF-8: an error text may hold anything.
    return PlayerPrefs::SetString(key, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<VelmorCrashReporter::Logs> VelmorCrashReporter::LogSaver::loadData(const std::string& key) {
    std::string text = PlayerPrefs::GetString(key, "");
    if (text.empty()) return {};
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return {};
    auto it = doc.find("list");
    if (it == doc.end() || !it->is_array()) return {};
    std::vector<Logs> out;
    for (const auto& e : *it) {
        if (!e.is_object()) return {};
        Logs l;
        std::string* fields[] = {&l.condition, &l.stackTrace, &l.type, &l.dateTime, &l.version};
        const char* names[] = {"ErrorMsg", "StackTrace", "LogType", "Time", "Version"};
        for (int i = 0; i < 5; ++i) {
            auto m = e.find(names[i]);
            if (m == e.end() || !m->is_string()) return {};
            *fields[i] = m->get<std::string>();
        }
        out.push_back(std::move(l));
    }
    return out;
}

std::string VelmorCrashReporter::LogSaver::loadDataForString(const std::string& key) {
    return PlayerPrefs::GetString(key, "");
}

Status VelmorCrashReporter::LogSaver::deleteData(const std::string& key) { return PlayerPrefs::DeleteKey(key); }

// ---- helpers ----

std::string VelmorCrashReporter::ApplicationVersion() { return kVersion; }

void VelmorCrashReporter::ResetStaticStateForTests() { g_offNoted = false; }

std::string VelmorCrashReporter::LocalNow() {
    Clock::TimePoint now = Clock::UtcNow();
    int offset = Clock::LocalOffsetSeconds(now);
    CivilTime local = CivilTime::FromUtc(now + std::chrono::seconds(offset));
    int minutes = std::abs(offset) / 60;
    return Format::DateTime(local, "yyyy-MM-dd'T'HH:mm:ss") +
           fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

template <typename... Args>
void VelmorCrashReporter::OwnError(fmt::format_string<Args...> f, Args&&... args) {
    bool was = m_bInHandler;
    m_bInHandler = true;
    Log::Error(f, std::forward<Args>(args)...);
    m_bInHandler = was;
}

// ---- lifecycle ----

void VelmorCrashReporter::Awake() {
    if (!developMode) {
        m_bRemoved = true;
        Object::Destroy(gameObject());
    }
}

void VelmorCrashReporter::OnEnable() {
    if (m_bRemoved) return;
    // The kept entries first, so that what this run captures joins them and never
    // replaces a list that has not been mailed.
    logInfoList = LogSaver::loadData(kSaveKey);
    if (enableMailing && !mailing()) MailStep();

    if (!m_inbox) m_inbox = std::make_shared<Inbox>();
    if (!m_iSubscription) {
        std::shared_ptr<Inbox> inbox = m_inbox;
        Handle<VelmorCrashReporter> self(this);
        m_iSubscription = Log::Subscribe([inbox, self](const LogMessage& m) {
            if (m.level != LogLevel::Error) return;
            if (std::this_thread::get_id() == inbox->mainThread) {
                if (VelmorCrashReporter* r = self.get()) r->HandleLog(m);
                return;
            }
            std::lock_guard lock(inbox->mutex);
            if (inbox->pending.size() < kMaxPending) inbox->pending.push_back(m);
        });
    }
}

void VelmorCrashReporter::OnDisable() {
    if (m_iSubscription) Log::Unsubscribe(m_iSubscription);
    m_iSubscription = 0;
}

void VelmorCrashReporter::Update() {
    if (!m_inbox) return;
    std::vector<LogMessage> pending;
    {
        std::lock_guard lock(m_inbox->mutex);
        pending.swap(m_inbox->pending);
    }
    for (const LogMessage& m : pending) HandleLog(m);
}

// ---- mail ----

void VelmorCrashReporter::MailStep() {
    MailSettings s = ReadMailSettings();
    if (!s.missing.empty()) {
        if (!g_offNoted) {
            Log::Info("Crash reporter: {} is not set; errors are kept but not mailed", s.missing);
            g_offNoted = true;
        }
        return;
    }
    if (logInfoList.empty()) {
        enableMailing = false;  // nothing kept: nothing to send
        return;
    }
    std::string body = LogSaver::loadDataForString(kSaveKey);
    MailRequest mail;
    mail.url = fmt::format("smtp://{}:{}", s.host, s.port);
    mail.user = s.sender;
    mail.password = s.password;
    mail.from = s.sender;
    mail.to = {s.recipient};
    mail.subject = "Error Log: " + LocalNow();
    mail.body = body;
    Log::Info("Crash reporter: mailing {} kept entries: {}", logInfoList.size(), body);
    std::vector<Logs> mailed = logInfoList;
    m_mail = Net::SendMail(
        std::move(mail), [this, mailed](const NetResult& r) { OnMailDone(r, mailed); }, LifeToken());
}

void VelmorCrashReporter::OnMailDone(const NetResult& result, const std::vector<Logs>& mailed) {
    if (!result.ok) {
        // The entries stay kept and mailing stays on for the next enable.
        OwnError("Crash reporter: the mail was not sent ({}); the {} entries stay for the next start", result.error,
                 mailed.size());
        return;
    }
    // What was captured while the mail was on its way stays for the next one.
    std::vector<Logs> rest = LogSaver::loadData(kSaveKey);
    for (const Logs& m : mailed)
        if (auto it = std::find(rest.begin(), rest.end(), m); it != rest.end()) rest.erase(it);
    Status s = rest.empty() ? LogSaver::deleteData(kSaveKey) : LogSaver::saveData(kSaveKey, rest);
    if (!s) OwnError("Crash reporter: the mailed entries could not be removed from the store: {}", s.error());
    logInfoList = std::move(rest);
    enableMailing = false;
    Log::Info("Crash reporter: mailed {} entries", mailed.size());
}

// ---- capture ----

void VelmorCrashReporter::HandleLog(const LogMessage& message) {
    // A line raised while one is kept (a failing store write) is not kept again.
    if (m_bInHandler || message.level != LogLevel::Error) return;
    m_bInHandler = true;
    Capture({Bounded(message.message), Bounded(message.context), "Error", LocalNow(), ApplicationVersion()});
    m_bInHandler = false;
}

void VelmorCrashReporter::Capture(Logs entry) {
    // Read back before the write: another copy of the game on this data folder may have
    // kept entries of its own since.
    Prefs::Transaction tx;
    std::vector<Logs> list = LogSaver::loadData(kSaveKey);
    list.push_back(std::move(entry));
    if (list.size() > kMaxEntries) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
    Status saved = LogSaver::saveData(kSaveKey, list);
    if (saved) saved = tx.Commit();
    if (!saved) {
        // The store already logged it; say what it costs once more, at warning level.
        Log::Warning("Crash reporter: an error could not be kept: {}", saved.error());
    }
    logInfoList = std::move(list);
}
