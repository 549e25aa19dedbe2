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

namespace {

// The one mail on its way, whichever reporter sent it: it outlives scene loads.
struct MailInFlight {
    NetRequest request;
};
MailInFlight g_mail;

// The reporters enabled now, in enable order; the first one keeps what is logged.
std::vector<Handle<VelmorCrashReporter>> g_enabled;

// The reporters' own lines are not kept: a failed mail would otherwise grow the list it
// failed to send at every start.
bool g_ownLine = false;

template <typename... Args>
void OwnLine(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
    bool was = g_ownLine;
    g_ownLine = true;
    Log::Write(level, fmt::format(f, std::forward<Args>(args)...));
    g_ownLine = was;
}

std::vector<VelmorCrashReporter*> Enabled() {
    std::vector<VelmorCrashReporter*> out;
    std::erase_if(g_enabled, [](const Handle<VelmorCrashReporter>& h) { return !h; });
    for (const auto& h : g_enabled) out.push_back(h.get());
    return out;
}

std::string EntryText(const VelmorCrashReporter::Logs& l) {
    nlohmann::json e = {{"ErrorMsg", l.condition},
                        {"StackTrace", l.stackTrace},
                        {"LogType", l.type},
                        {"Time", l.dateTime},
                        {"Version", l.version}};
    // Replacement characters for bytes that are not UTF-8: an error text may hold anything.
    return e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The saved form from the entries' own texts: only new entries are ever encoded.
std::string DocumentText(const std::vector<std::string>& entries) {
    size_t size = 12;
    for (const std::string& e : entries) size += e.size() + 1;
    std::string doc;
    doc.reserve(size);
    doc += "{\"list\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) doc += ',';
        doc += entries[i];
    }
    doc += "]}";
    return doc;
}

}  // namespace

// ---- saved form ----

Status VelmorCrashReporter::LogSaver::saveData(const std::string& key, const std::vector<Logs>& list) {
    std::vector<std::string> entries;
    entries.reserve(list.size());
    for (const Logs& l : list) entries.push_back(EntryText(l));
    return PlayerPrefs::SetString(key, DocumentText(entries));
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

void VelmorCrashReporter::ResetStaticStateForTests() {
    g_offNoted = false;
    g_mail = {};
    g_enabled.clear();
}

std::string VelmorCrashReporter::LocalNow() {
    Clock::TimePoint now = Clock::UtcNow();
    int offset = Clock::LocalOffsetSeconds(now);
    CivilTime local = CivilTime::FromUtc(now + std::chrono::seconds(offset));
    int minutes = std::abs(offset) / 60;
    return Format::DateTime(local, "yyyy-MM-dd'T'HH:mm:ss") +
           fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

bool VelmorCrashReporter::mailing() const { return g_mail.request.active(); }

void VelmorCrashReporter::SetList(std::vector<Logs> list) {
    logInfoList = std::move(list);
    m_entryTexts.clear();
    m_entryTexts.reserve(logInfoList.size());
    for (const Logs& l : logInfoList) m_entryTexts.push_back(EntryText(l));
}

std::string VelmorCrashReporter::SavedText() const { return DocumentText(m_entryTexts); }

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
    m_storedText = LogSaver::loadDataForString(kSaveKey);
    SetList(LogSaver::loadData(kSaveKey));
    m_unsaved = 0;
    if (enableMailing && !mailing()) MailStep();

    g_enabled.emplace_back(this);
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
    // What other threads and this frame caught goes to the store with it.
    Drain();
    Flush();
    std::erase_if(g_enabled, [this](const Handle<VelmorCrashReporter>& h) { return !h || h == this; });
}

void VelmorCrashReporter::OnApplicationQuit() {
    Drain();
    Flush();
}

void VelmorCrashReporter::LateUpdate() {
    Drain();
    // A store that refused them is tried again with the next error, not every frame.
    if (m_unsaved != m_failedUnsaved) Flush();
}

void VelmorCrashReporter::Drain() {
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
    // Not tied to this reporter: a scene load while the mail travels must still hear
    // that the server took it, or the next reporter would mail the same entries again.
    g_mail.request =
        Net::SendMail(std::move(mail), [mailed = logInfoList](const NetResult& r) { OnMailDone(r, mailed); });
}

void VelmorCrashReporter::OnMailDone(const NetResult& result, const std::vector<Logs>& mailed) {
    g_mail = {};
    if (!result.ok) {
        // The entries stay kept and mailing stays on for the next enable.
        OwnLine(LogLevel::Error, "Crash reporter: the mail was not sent ({}); the {} entries stay for the next start",
                result.error, mailed.size());
        return;
    }
    std::vector<VelmorCrashReporter*> reporters = Enabled();
    for (VelmorCrashReporter* r : reporters) r->Flush();
    // What was captured while the mail was on its way stays for the next one.
    std::vector<Logs> rest = LogSaver::loadData(kSaveKey);
    for (const Logs& m : mailed)
        if (auto it = std::find(rest.begin(), rest.end(), m); it != rest.end()) rest.erase(it);
    Status s = rest.empty() ? LogSaver::deleteData(kSaveKey) : LogSaver::saveData(kSaveKey, rest);
    if (!s) OwnLine(LogLevel::Error, "Crash reporter: the mailed entries could not be removed from the store: {}", s.error());
    std::string stored = LogSaver::loadDataForString(kSaveKey);
    for (VelmorCrashReporter* r : reporters) {
        r->SetList(rest);
        r->m_storedText = stored;
        r->m_unsaved = r->m_failedUnsaved = 0;
        r->enableMailing = false;
    }
    Log::Info("Crash reporter: mailed {} entries", mailed.size());
}

// ---- capture ----

void VelmorCrashReporter::HandleLog(const LogMessage& message) {
    // A line raised while one is kept (a failing store write) is not kept again.
    if (g_ownLine || m_bInHandler || message.level != LogLevel::Error) return;
    // With two reporters enabled (the frame of a scene reload), the first one keeps it.
    std::vector<VelmorCrashReporter*> enabled = Enabled();
    if (!enabled.empty() && enabled.front() != this) return;
    m_bInHandler = true;
    Capture({Bounded(message.message), Bounded(message.context), "Error", LocalNow(), ApplicationVersion()});
    m_bInHandler = false;
}

void VelmorCrashReporter::Capture(Logs entry) {
    m_entryTexts.push_back(EntryText(entry));
    logInfoList.push_back(std::move(entry));
    ++m_unsaved;
    if (logInfoList.size() > kMaxEntries) {
        auto drop = static_cast<std::ptrdiff_t>(logInfoList.size() - kMaxEntries);
        logInfoList.erase(logInfoList.begin(), logInfoList.begin() + drop);
        m_entryTexts.erase(m_entryTexts.begin(), m_entryTexts.begin() + drop);
        m_unsaved = std::min(m_unsaved, logInfoList.size());
    }
}

void VelmorCrashReporter::Flush() {
    if (m_unsaved == 0) return;
    // The store's own lines about a failure are not kept: they would be one more entry to
    // store, and fail again. The transaction writes them at its end, so it ends in here.
    bool was = m_bInHandler;
    m_bInHandler = true;
    Status saved;
    std::string text;
    {
        // Once a frame at most, and the entries only need to outlive the game, not the machine.
        Prefs::Transaction tx(Prefs::Durability::Relaxed);
        // Another writer (a second copy of the game on this data folder) may have kept
        // entries of its own since: they stay, and ours follow them.
        std::string stored = LogSaver::loadDataForString(kSaveKey);
        if (stored != m_storedText) {
            std::vector<Logs> list = LogSaver::loadData(kSaveKey);
            list.insert(list.end(), logInfoList.end() - static_cast<std::ptrdiff_t>(m_unsaved), logInfoList.end());
            if (list.size() > kMaxEntries) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
            SetList(std::move(list));
        }
        text = SavedText();
        saved = PlayerPrefs::SetString(kSaveKey, text);
        if (saved) saved = tx.Commit();
    }
    if (saved) {
        m_storedText = std::move(text);
        m_unsaved = m_failedUnsaved = 0;
    } else {
        m_failedUnsaved = m_unsaved;
        // The store already logged it; they stay in memory for the next try.
        Log::Warning("Crash reporter: {} errors could not be kept yet: {}", m_unsaved, saved.error());
    }
    m_bInHandler = was;
}
