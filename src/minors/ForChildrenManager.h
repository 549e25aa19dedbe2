#pragma once
// The national rules for minors: real-name registration, a daily play budget of 1.5 hours
// counted in real seconds, no start of play between 22:00 and 08:00, the notices in a
// tip banner, and the forced quit once a minor's time is over. One manager lives for the
// whole process; a second one (a reloaded scene) removes itself.
//
// Unregistered players and adults are counted but never stopped. Once registered, the
// budget is reported every second to the publisher's play-time service and read back
// from it at each load. The identity number and the birthday are kept in the obscured
// store and never logged; the flags and the budget in the plain one.
//
// The services' addresses are URL formats with {0}, {1}... for percent-encoded values;
// the scene builder sets them (and the exemption lists) from the settings "minors.*".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "minors/IdentityCardValidation.h"
#include "platform/base/Result.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/ui/Widgets.h"

// An identity that registers without the identity service.
struct ExemptionIdCard {
    std::string idName;
    std::string idNumber;

    // A JSON list of {"idName": ..., "idNumber": ...}; nothing when the text is no such
    // list (an empty text is an empty list).
    static std::optional<std::vector<ExemptionIdCard>> ListFromJson(std::string_view text);
};

// The identity service's reply.
struct ValidIdCardData {
    std::string errno_;  // "errno" on the wire; "100": the name matches the number
    std::string errstr;
    std::string info;

    // Nothing when the text is no JSON object; members of another kind read as their JSON text.
    static std::optional<ValidIdCardData> Parse(std::string_view text);
};

class ForChildrenManager : public Behaviour<ForChildrenManager> {
public:
    using Action = std::function<void()>;
    using LocalTime = IdentityCardValidation::LocalTime;

    static constexpr const char* IS_REGISTER_ID_CARD = "register_idcard";
    static constexpr const char* IS_CHILDREN = "is_children";
    static constexpr const char* ID_CARD_BIRTHDAY = "idcard_birthday";
    static constexpr const char* REFRESH_DAY = "health_time_refresh_day";
    static constexpr const char* LEAVE_HEALTH_SECONDS = "leave_health_seconds";
    static constexpr const char* REGISTER_ID_CARD_NUMBER = "register_idcard_number";

    int gameId = 0;  // 0 or less: the play-time service is never asked
    std::string getValidHealthSecondsUrl;  // {0} game id, {1} ID number
    std::string setValidHealthSecondsUrl;  // {0} game id, {1} ID number, {2} remaining seconds
    std::vector<ExemptionIdCard> exemptionChildrenIds;
    std::vector<ExemptionIdCard> exemptionAdultIds;
    int childrenHealthSeconds = 5400;
    int nightHour = 22;
    int morningHour = 8;
    std::string validUrl;  // {0} name, {1} ID number; empty: only exempt identities register
    Handle<GameObject> registerIdCardObj;
    Handle<InputField> nameInputField;
    Handle<InputField> idNumberInputField;
    Handle<Button> registerButton;  // off while an attempt waits for its answer
    Handle<GameObject> tipObj;
    Handle<Text> tipText;
    float tipMaxWidth = 300;  // the banner fits its text up to this width, growing downward
    float tipPadding = 14;

    int leaveHealthSeconds = 0;  // may go below 0
    float timer = 0;
    static constexpr int SHOW_TIP_SECONDS = 60;
    int showTipTime = 0;
    bool isShowEnterTip = false;

    // The texts the player sees.
    static constexpr const char* kRegisterTip = "实名认证";
    static constexpr const char* kCurfewTitle = "温馨提示";
    static constexpr const char* kCurfewMessage = "由于您是未成年人，在每日22时至次日8时无法登录游戏。";
    static constexpr const char* kUsedUpMessage = "您的健康时间已用完，请明日再来吧！";
    static constexpr const char* kTimeOverTitle = "健康时间结束";
    static constexpr const char* kTimeOverMessage = "您的累计在线时长已满1.5小时，点击确定退出游戏。";
    static constexpr const char* kOk = "确定";
    static constexpr const char* kThreeMinuteTip = "您的累计在线时间即将到达1.5小时，请您做好下线的准备。";
    static std::string EnterTip();
    static constexpr const char* kForceQuitToast = "{0} 秒后强制退出";
    static constexpr const char* kNameMismatch = "您输入的姓名与身份证号不匹配！";
    static constexpr const char* kBadNumber = "请输入正确的身份证号！";
    // A field left empty is asked for, not called a mismatch.
    static constexpr const char* kNoName = "请输入您的真实姓名！";
    static constexpr const char* kNoNumber = "请输入您的身份证号！";
    static constexpr const char* kNoNameNorNumber = "请输入您的真实姓名和身份证号！";
    static constexpr const char* kRegistered = "恭喜您认证成功！";
    static constexpr const char* kBirthdayTitle = "生日快乐";
    static constexpr const char* kBirthdayMessage = "祝你生日快乐，祝你生日快乐！";
    static constexpr const char* kBirthdayButton = "感谢";
    // When the identity service cannot answer.
    static constexpr const char* kServiceUnset = "实名认证服务暂未开放，请稍后再试！";
    static constexpr const char* kNetworkFailed = "网络连接失败，请检查网络后重试！";
    static constexpr const char* kServiceBroken = "实名认证服务异常，请稍后再试！";
    static constexpr const char* kNotStored = "实名信息保存失败，请重试！";

    static bool IsRegisterIdCard();
    static bool IsChildrenUser();
    bool IsChildrenOfflineTime() const;

    void LoadHealthTime();
    void LoadValidHealthSecondsRequest();
    void SaveHealthData();
    void SendHealthSecondsRequest();
    void CheckChildrenHealthTimeEvent();
    void StartForceQuit();
    bool forceQuitRunning() const { return m_forceQuitStarted; }

    // The register button: one attempt, answered asynchronously.
    void OnRegisterIdCardBtnClick();
    bool attemptRunning() const { return m_attemptRunning; }
    // The panel's own buttons: later (the panel closes, the banner stays) and the banner's
    // tap, which opens the panel again while the player is not registered.
    void OnLaterBtnClick();
    void OnTipBtnClick();

    // A popup with one button that cannot be cancelled; the button runs okAction.
    static void ShowNativeMessagePopup(const std::string& title, const std::string& message, const std::string& okStr,
                                       Action okAction);
    static std::string NativeThemeName();
    static int GetNativeTheme();
    static void ShowAndroidToast(const std::string& msg, bool isLong);

    // A URL format with its values percent-encoded; nothing when the format is bad or the
    // result is no http(s) address.
    static std::optional<std::string> ServiceUrl(std::string_view format, std::initializer_list<std::string> values);
    // The budget service's reply: a whole 32-bit number, white space around it allowed.
    static std::optional<int> ParseSeconds(std::string_view body);
    // Local day of the year, 1 to 366.
    static int DayOfYear(LocalTime t);

    static ForChildrenManager* instance();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    bool IsDuplicate() const;
    Routine ForceQuit();
    void OnValidComplete(const std::string& number);
    // Stores the registration; false (told to the player) when the store refuses it.
    bool validSuccess(LocalTime birthday, const std::string& number);
    void EndAttempt();
    void ShowRegisterUI(bool show);
    void SetTip(const std::string& text);

    bool isLoaded = false;
    bool m_duplicate = false;
    bool m_paused = false;
    bool m_forceQuitStarted = false;
    bool m_attemptRunning = false;
    bool m_reportFailing = false;
    bool validName = false;
    bool validId = false;
};
