/*
 * Registers a player's name and identity number, works out whether the player is a minor, and
 * limits a minor's play by night hours and a daily budget of seconds. Awake elects one surviving
 * manager and loads the budget; Start refreshes the minor flag and applies the limits; Update then
 * takes off, checks, reports and stores one second at a time. A registration passes local checks,
 * then the identity service, then validSuccess, which stores it and loads the budget again. Stored
 * preferences are the shared state, and network replies change the budget later through callbacks,
 * with the local figure standing until then.
 */
#include "minors/ForChildrenManager.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <chrono>
#include <algorithm>
#include <climits>

#include "platform/android/AndroidVibrator.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/Log.h"
#include "platform/format/Format.h"
#include "platform/mobile/MobileKit.h"
#include "platform/mobile/WebView.h"
#include "platform/store/Prefs.h"

namespace {

using namespace std::chrono;

// Replies are flat; anything nested deeper is refused before it is parsed.
constexpr int kMaxJsonDepth = 16;
constexpr int kLollipop = 21;  // Build.VERSION_CODES.LOLLIPOP

// The static lives inside the function, so it is built at the first call and does not depend on
// the order in which globals are initialised.
Handle<ForChildrenManager>& Instance() {
    static Handle<ForChildrenManager> h;
    return h;
}

// What went wrong with a request, without its address: the addresses carry the
// player's identity number.
std::string Why(const NetResult& r) {
    switch (r.errorKind) {
        case NetError::Http: return "HTTP status " + std::to_string(r.status);
        case NetError::Timeout: return "no answer in time";
        case NetError::Connect: return "no connection";
        case NetError::Tls: return "the secure connection failed";
        case NetError::TooLarge: return "the answer is too large";
        case NetError::Redirect: return "a redirect was not followed";
        case NetError::Busy: return "too many requests wait already";
        default: return "the request failed";
    }
}

// Strings come out without their quotes, null as empty text and other values as JSON text, so a
// code sent as 100 or as "100" reads the same to the caller.
std::string JsonText(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); }

year_month_day DateOf(ForChildrenManager::LocalTime t) { return year_month_day{floor<days>(t)}; }

std::string DateText(ForChildrenManager::LocalTime t) {
    const year_month_day d = DateOf(t);
    // In chrono, a year converts to int, but a month or day converts explicitly to unsigned only,
    // hence the double casts.
    return Format::DateTime(CivilTime{static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                                      static_cast<int>(static_cast<unsigned>(d.day()))},
                            "yyyy-MM-dd");
}

// Taking off the start of the day leaves the time since midnight, and the cast to hours cuts off
// the rest: 22:59 gives 22. The result is 0 to 23.
int HourOf(ForChildrenManager::LocalTime t) {
    return static_cast<int>(duration_cast<hours>(t - floor<days>(t)).count());
}

// The services answer a few bytes; a larger answer is refused rather than kept.
constexpr size_t kMaxReplyBytes = 64 * 1024;

// The addresses carry the player's name and identity number: no redirect may take them
// to another host. A report (reportKey) is one a second: only the newest waits.
NetRequest Ask(const std::string& url, NetCompletion done, std::weak_ptr<const void> owner,
               std::string reportKey = {}) {
    // The owner is a weak pointer, so a waiting request does not keep its owner alive. Requests
    // sent without a reportKey leave it empty; the play-time report is the one that sets it.
    HttpRequest request;
    request.url = url;
    request.maxBodyBytes = kMaxReplyBytes;
    request.sameHostRedirects = true;
    request.reportKey = std::move(reportKey);
    return Net::Send(std::move(request), std::move(done), std::move(owner));
}

// Logs a failure and hands the status back unchanged, so a call can be wrapped in place. The game
// goes on after a failed write, with what it holds in memory.
Status Report(Status st, const char* what) {
    if (!st) Log::Error("ForChildrenManager: could not store {}: {}", what, st.error());
    return st;
}

// Nothing but white space: what the player sees as an empty field.
bool Blank(std::string_view s) {
    // An empty string counts as blank. Near the end of the text substr returns fewer than three
    // bytes, which simply fail to match, so a cut-off character is not read past the end.
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ' || s[i] == '\t') ++i;
        else if (s.substr(i, 3) == "\xE3\x80\x80") i += 3;  // the ideographic space
        else return false;
    }
    return true;
}

// Shared by the popups' button and the end of the ForceQuit countdown; whichever comes first ends
// the game.
void QuitAction() {
    Log::Info("ForChildrenManager: the game quits under the rules for minors");
    Application::Quit();
}

}  // namespace

// ---- data ----

std::optional<std::vector<ExemptionIdCard>> ExemptionIdCard::ListFromJson(std::string_view text) {
    // Empty text is a valid empty list, while nullopt means the text is malformed. One entry
    // without a string idName and a string idNumber refuses the whole list, so a typing slip is
    // not passed over as a shorter list.
    std::vector<ExemptionIdCard> out;
    if (text.empty()) return out;
    if (!JsonDepthWithin(text, kMaxJsonDepth)) return std::nullopt;
    // With exceptions turned off, a syntax error yields a discarded value, which is not an array
    // and so fails the next check.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) return std::nullopt;
    for (const nlohmann::json& e : j) {
        if (!e.is_object() || !e.contains("idName") || !e.contains("idNumber") || !e["idName"].is_string() ||
            !e["idNumber"].is_string())
            return std::nullopt;
        out.push_back({e["idName"].get<std::string>(), e["idNumber"].get<std::string>()});
    }
    return out;
}

// Only a reply that is not a JSON object is refused. Fields that are absent keep their defaults,
// so the caller must judge errno_ itself. The underscore is needed because errno is a macro in the
// C library.
std::optional<ValidIdCardData> ValidIdCardData::Parse(std::string_view text) {
    if (!JsonDepthWithin(text, kMaxJsonDepth)) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    ValidIdCardData d;
    if (auto it = j.find("errno"); it != j.end()) d.errno_ = JsonText(*it);
    if (auto it = j.find("errstr"); it != j.end()) d.errstr = JsonText(*it);
    if (auto it = j.find("info"); it != j.end()) d.info = JsonText(*it);
    return d;
}

// ---- helpers ----

std::string ForChildrenManager::EnterTip() {
    return "由于您是未成年人，您将被纳入防沉迷系统。\n您的每日累计在线时长为1.5小时。\n"
           "每日22时至次日8时无法登陆游戏，法定节假日与工作日限定一致。";
}

std::optional<std::string> ForChildrenManager::ServiceUrl(std::string_view format,
                                                          std::initializer_list<std::string> values) {
    // Values are encoded before they go into the format, so a "&" or a space in a name cannot
    // change the address around it. The address is checked after filling in, because the values
    // are part of what is sent. No values, or more than three, give nullopt.
    std::vector<std::string> v;
    for (const std::string& s : values) v.push_back(Net::UrlEncode(s));
    v.resize(3);  // only for indexing: each call below passes just the values given
    std::optional<std::string> url;
    switch (values.size()) {
        case 1: url = Format::TryComposite(format, v[0]); break;
        case 2: url = Format::TryComposite(format, v[0], v[1]); break;
        case 3: url = Format::TryComposite(format, v[0], v[1], v[2]); break;
        default: return std::nullopt;
    }
    if (!url || !WebPages::IsWebAddress(*url)) return std::nullopt;
    return url;
}

// Takes one whole number with white space around it and an optional plus sign: " +90\n" gives 90
// and "-5" gives -5, while "90s", an empty body and 9999999999 give nullopt.
std::optional<int> ForChildrenManager::ParseSeconds(std::string_view body) {
    // isspace is undefined for negative values other than EOF, and a plain char above 127 can be
    // negative, hence the cast.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!body.empty() && space(body.front())) body.remove_prefix(1);
    while (!body.empty() && space(body.back())) body.remove_suffix(1);
    // from_chars accepts a minus sign but no plus sign, so the plus is removed first.
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    long long n = 0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), n);
    // The number is read as long long so that values beyond int are caught here instead of
    // wrapping in the cast. The pointer check refuses trailing text.
    if (ec != std::errc() || p != body.data() + body.size() || n < INT_MIN || n > INT_MAX) return std::nullopt;
    return static_cast<int>(n);
}

// Counts from 1: 1 January gives 1 and 1 February gives 32. LoadHealthTime compares this number
// with the stored one to notice a new day.
int ForChildrenManager::DayOfYear(LocalTime t) {
    const local_days day = floor<days>(t);
    const year_month_day d{day};
    return static_cast<int>((day - local_days{d.year() / January / 1}).count()) + 1;
}

ForChildrenManager* ForChildrenManager::instance() { return Instance().get(); }

bool ForChildrenManager::IsRegisterIdCard() { return PlayerPrefs::GetInt(IS_REGISTER_ID_CARD) == 1; }

bool ForChildrenManager::IsChildrenUser() { return PlayerPrefs::GetInt(IS_CHILDREN) == 1; }

bool ForChildrenManager::IsChildrenOfflineTime() const {
    if (!IsChildrenUser()) return false;
    const int hour = HourOf(IdentityCardValidation::LocalNow());
    // The closed hours run across midnight, so the two tests are joined with "or"; "and" would
    // match no hour. With the 22 and 8 that EnterTip announces, 23 and 3 are closed, while 8 is
    // open again.
    return hour >= nightHour || hour < morningHour;
}

// ---- native popups and toasts ----

void ForChildrenManager::ShowNativeMessagePopup(const std::string& title, const std::string& message,
                                                const std::string& okStr, Action okAction) {
    // The desktop takes the phone's way through the mobile kit: a popup with one button.
    Log::Info("NativePopup:TITLE:{} MESSAGE:{}", title, message);
    Mobile::ShowMessage(title, message, okStr, std::move(okAction));
}

std::string ForChildrenManager::NativeThemeName() {
    return AndroidOS::SdkInt() < kLollipop ? "Theme_Holo_Dialog" : "Theme_Material_Light_Dialog";
}

int ForChildrenManager::GetNativeTheme() { return AndroidOS::StyleIdentifier(NativeThemeName()); }

void ForChildrenManager::ShowAndroidToast(const std::string& msg, bool isLong) {
    Log::Info("Toast:{}", msg);
    Mobile::ShowToast(msg, isLong);
}

// ---- lifecycle ----

bool ForChildrenManager::IsDuplicate() const {
    // Before the first Awake has run there is no registered manager, so the first one to arrive is
    // not a duplicate, nor is that manager when it asks about itself.
    ForChildrenManager* first = instance();
    return first && first != this;
}

void ForChildrenManager::Awake() {
    if (IsDuplicate()) {
        // A reloaded scene brought its own manager: the first keeps counting.
        m_duplicate = true;
        // The m_duplicate flag makes Start, Update and the pause and quit handlers return at once,
        // so a manager on its way out cannot count down or save over the first one's budget.
        SetEnabled(false);
        Object::Destroy(gameObject());
        return;
    }
    Instance() = this;
    Object::DontDestroyOnLoad(gameObject());
    // An older version kept the identity in the plain store: reading it through the
    // obscured form moves it there once.
    for (const char* key : {REGISTER_ID_CARD_NUMBER, ID_CARD_BIRTHDAY}) {
        if (!PlayerPrefs::HasKey(key)) continue;
        (void)ObscuredPrefs::GetString(key);
        if (PlayerPrefs::HasKey(key)) Report(PlayerPrefs::DeleteKey(key), "the identity (removing its plain copy)");
    }
    LoadHealthTime();
    isLoaded = true;
}

void ForChildrenManager::Start() {
    if (m_duplicate) return;
    const bool registered = IsRegisterIdCard();
    ShowRegisterUI(!registered);
    if (!registered) SetTip(kRegisterTip);

    const LocalTime now = IdentityCardValidation::LocalNow();
    // The flag stored at registration can be out of date, since a minor may have come of age
    // meanwhile. It is worked out again from the birthday before the two checks below, which read
    // it back from the preferences. An unreadable birthday leaves the flag as it is.
    if (IsChildrenUser()) {
        std::optional<CivilTime> b = Format::ParseDateTime(ObscuredPrefs::GetString(ID_CARD_BIRTHDAY), "yyyy-MM-dd");
        if (!b) {
            Log::Warning("ForChildrenManager: the stored birthday cannot be read; the player stays a minor");
        } else {
            const LocalTime birthday{local_days{year{b->year} / b->month / b->day}};
            const bool minor = IdentityCardValidation::IsMinor(birthday, now);
            Report(PlayerPrefs::SetInt(IS_CHILDREN, minor ? 1 : 0), "the minor flag");
        }
    }
    // The popup's button quits at once, and the countdown quits even if nobody presses it.
    if (IsChildrenUser() && IsChildrenOfflineTime()) {
        ShowNativeMessagePopup(kCurfewTitle, kCurfewMessage, kOk, QuitAction);
        StartForceQuit();
    }
    // Awake has already loaded the budget, so a day used up in an earlier session is caught here.
    // If the night check has fired too, StartForceQuit ignores this second call.
    if (IsChildrenUser() && leaveHealthSeconds <= 0) {
        ShowNativeMessagePopup(kCurfewTitle, kUsedUpMessage, kOk, QuitAction);
        StartForceQuit();
    }
}

void ForChildrenManager::Update() {
    if (m_duplicate || m_paused) return;  // a phone runs no frames in the background
    // Unscaled time keeps the budget running while the game slows or stops its own clock.
    timer += Time::unscaledDeltaTime();
    if (timer < 1) return;
    // One pass takes off one second however long the frame was: at a timer of 3.2, one second is
    // counted and the rest dropped. The count runs for every player; only the check that follows
    // is limited to minors. It comes right after the decrement, so the step to 0 is seen in the
    // same second.
    timer = 0;
    --leaveHealthSeconds;
    CheckChildrenHealthTimeEvent();
    SaveHealthData();
}

void ForChildrenManager::OnApplicationPause(bool paused) {
    if (m_duplicate) return;
    m_paused = paused;
    if (paused) {
        SaveHealthData();
        isLoaded = false;
    } else if (!isLoaded) {
        // The day may have changed in the background, so the budget is loaded again on return and
        // the service is asked afresh.
        LoadHealthTime();
    }
}

void ForChildrenManager::OnApplicationQuit() {
    if (m_duplicate) return;
    SaveHealthData();
}

// ---- the budget ----

void ForChildrenManager::LoadHealthTime() {
    const int today = DayOfYear(IdentityCardValidation::LocalNow());
    // The same day continues from the stored seconds; another day grants the full budget.
    if (PlayerPrefs::GetInt(REFRESH_DAY) == today) {
        leaveHealthSeconds = PlayerPrefs::GetInt(LEAVE_HEALTH_SECONDS);
    } else {
        leaveHealthSeconds = childrenHealthSeconds;
        // Day and budget are stored together. If only the day were kept, the next load would take
        // yesterday's remainder for today's. A failed write is just logged, since the budget in
        // memory is already set.
        Prefs::Transaction tx;
        if (PlayerPrefs::SetInt(REFRESH_DAY, today) && PlayerPrefs::SetInt(LEAVE_HEALTH_SECONDS, childrenHealthSeconds))
            Report(tx.Commit(), "the new day's play budget");
        else
            Log::Error("ForChildrenManager: could not store the new day's play budget");
    }
    // The local figure is in place before this request goes out, so play does not wait for the
    // service; its reply overwrites the figure later.
    if (gameId > 0 && IsRegisterIdCard()) LoadValidHealthSecondsRequest();
}

void ForChildrenManager::LoadValidHealthSecondsRequest() {
    std::optional<std::string> url = ServiceUrl(
        getValidHealthSecondsUrl, {std::to_string(gameId), ObscuredPrefs::GetString(REGISTER_ID_CARD_NUMBER)});
    if (!url) {
        Log::Error("ForChildrenManager: the play-time read address (minors.get_health_seconds_url) is no http or "
                   "https address format with {{0}} and {{1}}; the local budget stays");
        return;
    }
    Ask(
        *url,
        [this](const NetResult& r) {
            // Each failure returns before the budget is touched, so an outage or a garbled reply
            // neither grants nor takes time.
            if (!r.ok) {
                Log::Warning("ForChildrenManager: the play-time read failed ({}); the local budget stays", Why(r));
                return;
            }
            std::optional<int> n = ParseSeconds(r.body);
            if (!n) {
                Log::Warning("ForChildrenManager: the play-time reply is no whole number; the local budget stays");
                return;
            }
            // 0 grants the whole day; a negative answer ends the budget at the next count.
            leaveHealthSeconds = *n > 0 ? *n : *n == 0 ? childrenHealthSeconds : 1;
        },
        LifeToken());
}

void ForChildrenManager::SaveHealthData() {
    // The report goes out first and does not wait for the local write, so the service hears the
    // count even if storing it fails.
    SendHealthSecondsRequest();
    // Stored every second: the commit need not wait for the disk, only outlive the game.
    Prefs::Transaction tx(Prefs::Durability::Relaxed);
    if (PlayerPrefs::SetInt(LEAVE_HEALTH_SECONDS, leaveHealthSeconds)) Report(tx.Commit(), "the play budget");
    else Log::Error("ForChildrenManager: could not store the play budget");
}

void ForChildrenManager::SendHealthSecondsRequest() {
    if (gameId <= 0 || !IsRegisterIdCard()) return;
    std::optional<std::string> url =
        ServiceUrl(setValidHealthSecondsUrl, {std::to_string(gameId), ObscuredPrefs::GetString(REGISTER_ID_CARD_NUMBER),
                                              std::to_string(leaveHealthSeconds)});
    // Sent every second and never awaited: a failing service is told once, until it answers again.
    auto failed = [this](const std::string& why) {
        if (!m_reportFailing) Log::Warning("ForChildrenManager: the play-time report failed ({})", why);
        m_reportFailing = true;
    };
    if (!url) {
        // The braces are single here because this text is logged as an argument. In
        // LoadValidHealthSecondsRequest the text is itself the format string, where {{0}} prints
        // as {0}.
        failed("minors.set_health_seconds_url is no http or https address format with {0}, {1} and {2}");
        return;
    }
    Ask(
        *url,
        [this, failed](const NetResult& r) {
            // A replaced report says nothing about the service, so it leaves m_reportFailing
            // alone. The lambda failed is captured by copy, because this function has returned by
            // the time the reply arrives.
            if (r.errorKind == NetError::Replaced) return;  // a newer count went in its place
            if (r.ok) m_reportFailing = false;
            else failed(Why(r));
        },
        LifeToken(), "play-time report");
}

void ForChildrenManager::CheckChildrenHealthTimeEvent() {
    if (!IsChildrenUser()) return;
    // A tip set in one pass appears in the next, because visibility is decided before the text. If
    // SHOW_TIP_SECONDS were 3, the banner would show for the three following passes and be hidden
    // in the fourth.
    if (GameObject* tip = tipObj.get()) tip->SetActive(showTipTime > 0);
    // The popup belongs to the exact step to 0, so it is not raised again each second below it. A
    // negative reply from the service is kept as 1 so that the next count passes through 0 and the
    // player gets this message.
    if (leaveHealthSeconds == 0) {
        ShowNativeMessagePopup(kTimeOverTitle, kTimeOverMessage, kOk, QuitAction);
        StartForceQuit();
    } else if (leaveHealthSeconds < 0) {
        StartForceQuit();
    }
    if (showTipTime >= 1) {
        --showTipTime;
        return;
    }
    // The entry tip is shown once per manager, at the first check that finds the player a minor
    // and no other tip running.
    if (!isShowEnterTip) {
        SetTip(EnterTip());
        showTipTime = SHOW_TIP_SECONDS;
        isShowEnterTip = true;
    }
    if (leaveHealthSeconds == 180) {
        SetTip(kThreeMinuteTip);
        showTipTime = SHOW_TIP_SECONDS;
    }
}

void ForChildrenManager::StartForceQuit() {
    // CheckChildrenHealthTimeEvent calls this every second while the budget is below 0; without
    // the flag each call would start another countdown.
    if (m_forceQuitStarted) return;
    m_forceQuitStarted = true;
    StartCoroutine("ForceQuit", ForceQuit());
}

// Real seconds: a lesson that holds the time scale near 0 cannot stall it.
Routine ForChildrenManager::ForceQuit() {
    // Each turn waits a second before its toast, so the numbers 5 to 0 appear at seconds 1 to 6,
    // and the game quits right after the 0.
    for (int i = 5;;) {
        co_await WaitForSecondsRealtime(1);
        ShowAndroidToast(Format::Composite(kForceQuitToast, i), false);
        --i;
        if (i < 0) {
            QuitAction();
            co_return;
        }
    }
}

// ---- registration ----

void ForChildrenManager::ShowRegisterUI(bool show) {
    if (GameObject* tip = tipObj.get()) tip->SetActive(show);
    if (GameObject* panel = registerIdCardObj.get()) panel->SetActive(show);
}

void ForChildrenManager::SetTip(const std::string& text) {
    Text* t = tipText.get();
    if (!t) return;
    // The text is set before the layout parts are looked up, so the message changes even when the
    // banner cannot be resized.
    t->text = text;
    RectTransform* banner = tipObj ? tipObj->GetComponent<RectTransform>() : nullptr;
    RectTransform* inner = t->GetComponent<RectTransform>();
    if (!banner || !inner) return;
    // As wide as the longest line and as tall as the lines, padding around.
    const float textWidth = tipMaxWidth - 2 * tipPadding;
    // The text is measured first and the banner sized from the result. With a padding of 10 and a
    // widest line of 100, the text gets 102 and the banner 122, unless the text would exceed
    // tipMaxWidth less its padding.
    const std::vector<Text::Line> lines = t->Layout(textWidth, t->fontSize);
    int widest = 0;
    for (const Text::Line& l : lines) widest = std::max(widest, l.width);
    const Vector2 textSize{std::min(textWidth, widest + 2.0f), lines.size() * t->LineStep(t->fontSize)};
    banner->sizeDelta = {textSize.x + 2 * tipPadding, textSize.y + 2 * tipPadding};
    // The text keeps its own size in the middle: a press shrinks the plate, not the lines.
    inner->anchorMin = inner->anchorMax = inner->pivot = {0.5f, 0.5f};
    inner->anchoredPosition = {0, 0};
    inner->sizeDelta = textSize;
}

void ForChildrenManager::OnLaterBtnClick() {
    // Only the panel closes. The tip stays, and pressing it opens the panel again through
    // OnTipBtnClick.
    if (GameObject* panel = registerIdCardObj.get()) panel->SetActive(false);
}

void ForChildrenManager::OnTipBtnClick() {
    if (IsRegisterIdCard()) return;  // a minor's notices are only read
    if (GameObject* panel = registerIdCardObj.get()) panel->SetActive(true);
}

void ForChildrenManager::EndAttempt() {
    m_attemptRunning = false;
    if (Button* b = registerButton.get()) b->interactable = true;
}

void ForChildrenManager::OnRegisterIdCardBtnClick() {
    if (m_attemptRunning) return;  // one attempt at a time
    const std::string name = nameInputField ? nameInputField->text() : std::string();
    const std::string number = idNumberInputField ? idNumberInputField->text() : std::string();
    // Both results are members because OnValidComplete reads them later, possibly after the
    // service has replied.
    validId = IdentityCardValidation::CheckIdCard(number);
    validName = IdentityCardValidation::CheckChineseName(name);

    const LocalTime now = IdentityCardValidation::LocalNow();
    // Listed pairs are matched before the blank and format checks, so they need not pass either,
    // and the service is not asked. A match in the adult list is given a birthday twenty years
    // back, one in the children's list today's date.
    for (const ExemptionIdCard& e : exemptionAdultIds)
        if (e.idName == name && e.idNumber == number) {
            validSuccess(IdentityCardValidation::AddYears(now, -20), number);
            return;
        }
    for (const ExemptionIdCard& e : exemptionChildrenIds)
        if (e.idName == name && e.idNumber == number) {
            validSuccess(now, number);
            return;
        }
    if (Blank(name) || Blank(number)) {
        ShowAndroidToast(Blank(name) ? (Blank(number) ? kNoNameNorNumber : kNoName) : kNoNumber, true);
        return;
    }
    // A name or number that fails locally goes straight to OnValidComplete for its message,
    // without sending anything to the service.
    if (!validName || !validId) {
        OnValidComplete(number);
        return;
    }

    std::optional<std::string> url = ServiceUrl(validUrl, {name, number});
    if (!url) {
        if (validUrl.empty()) Log::Warning("ForChildrenManager: no identity service is set (minors.valid_url)");
        else Log::Error("ForChildrenManager: minors.valid_url is no http or https address format with {{0}} and {{1}}");
        ShowAndroidToast(kServiceUnset, true);
        return;
    }
    m_attemptRunning = true;
    if (Button* b = registerButton.get()) b->interactable = false;
    // The values typed when the button was pressed: the fields stay editable meanwhile.
    Ask(
        *url,
        [this, number](const NetResult& r) {
            // Runs before any result is examined, so the button works again after every kind of
            // failure.
            EndAttempt();
            if (!r.ok) {
                Log::Warning("ForChildrenManager: the identity check failed ({})", Why(r));
                // A status, an oversized answer or a redirect shows that something replied, so the
                // service is blamed; a timeout or lost connection gets the network message.
                const bool answered = r.errorKind == NetError::Http || r.errorKind == NetError::TooLarge ||
                                      r.errorKind == NetError::Redirect;
                ShowAndroidToast(answered ? kServiceBroken : kNetworkFailed, true);
                return;
            }
            std::optional<ValidIdCardData> data = ValidIdCardData::Parse(r.body);
            if (!data) {
                Log::Warning("ForChildrenManager: the identity service's reply is no JSON object");
                ShowAndroidToast(kServiceBroken, true);
                return;
            }
            // Only the code "100" confirms the pair, and any other is reported as a name mismatch.
            // The flags still belong to this attempt, because m_attemptRunning turned away further
            // presses.
            if (data->errno_ != "100") validName = false;
            OnValidComplete(number);
        },
        LifeToken());
}

void ForChildrenManager::OnValidComplete(const std::string& number) {
    // The name is judged first, so when both are wrong the player hears about the name.
    if (!validName) {
        ShowAndroidToast(kNameMismatch, true);
        return;
    }
    if (!validId) {
        ShowAndroidToast(kBadNumber, true);
        return;
    }
    // The birthday is read out of the number itself, which is why the validId check must come
    // before it.
    const LocalTime birthday = IdentityCardValidation::GetBirthday(number);
    // On failure validSuccess has already shown its own toast, and the fields stay open for
    // another try.
    if (!validSuccess(birthday, number)) return;
    ShowAndroidToast(kRegistered, true);
    if (InputField* f = nameInputField.get()) f->interactable = false;
    if (InputField* f = idNumberInputField.get()) f->interactable = false;
    const year_month_day b = DateOf(birthday);
    const year_month_day today = DateOf(IdentityCardValidation::LocalNow());
    if (b.month() == today.month() && b.day() == today.day())
        ShowNativeMessagePopup(kBirthdayTitle, kBirthdayMessage, kBirthdayButton, {});
}

bool ForChildrenManager::validSuccess(LocalTime birthday, const std::string& number) {
    // Worked out once, so the stored flag, the log line and the night check agree even if midnight
    // passes in between.
    const bool minor = IdentityCardValidation::IsMinor(birthday, IdentityCardValidation::LocalNow());
    {
        // All four or none: a half-stored registration would ask the service with no number.
        Prefs::Transaction tx;
        bool written = ObscuredPrefs::SetString(REGISTER_ID_CARD_NUMBER, number) &&
                       PlayerPrefs::SetInt(IS_CHILDREN, minor ? 1 : 0) &&
                       ObscuredPrefs::SetString(ID_CARD_BIRTHDAY, DateText(birthday)) &&
                       PlayerPrefs::SetInt(IS_REGISTER_ID_CARD, 1);
        Status st = tx.Commit();
        if (!written || !st) {
            Log::Error("ForChildrenManager: the registration could not be stored{}", st ? "" : ": " + st.error());
            ShowAndroidToast(kNotStored, true);
            return false;
        }
    }
    Log::Info("ForChildrenManager: the player registered ({})", minor ? "a minor" : "an adult");
    // Awake could not ask the service for an unregistered player; now the number is stored and the
    // request can go out. The block above has ended, so the transaction LoadHealthTime may open is
    // not nested in that one.
    LoadHealthTime();
    // A minor who registers during the closed hours is sent out at once, with the panel left as it
    // is; everyone else gets the panel and the tip closed.
    if (minor && IsChildrenOfflineTime()) {
        ShowNativeMessagePopup(kCurfewTitle, kCurfewMessage, kOk, QuitAction);
        StartForceQuit();
    } else {
        ShowRegisterUI(false);
    }
    return true;
}
