// The minor-protection manager with its own canvas: the tip banner and the real-name
// registration panel. It survives scene loads. The panel draws over every scene's panels;
// the banner belongs to the lobby and the run, under the panels that cover them and the
// fades (the master UI lifts those over kTipCanvasOrder).
#include "minors/ForChildrenManager.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "scenes/Builders.h"

namespace scenes {

namespace {

namespace S = Mobile::Style;

// Tuning.
constexpr int kCanvasOrder = 900;  // over every panel, under the splash, the kit's dialogs and toasts
constexpr Vector2 kTipAnchor{0, 1};       // the banner hangs from the top left...
constexpr Vector2 kTipOffset{40, -276};   // ...under the lobby's buttons, on their safe margin
constexpr float kTipMaxWidth = 300;
constexpr float kTipPadding = 14;
constexpr int kTipTextSize = 24;
constexpr Color kTipColor{0.10f, 0.08f, 0.06f, 0.72f};
constexpr Vector2 kCardSize{640, 760};
constexpr Vector2 kCardCenter{0, 50};  // clear of the toasts at the bottom
constexpr int kTitleSize = 44;
constexpr int kBodySize = 28;
constexpr int kFieldTextSize = 32;
constexpr Vector2 kFieldSize{540, 96};
constexpr Vector2 kButtonSize{250, S::kButtonHeight};
constexpr Color kFieldColor{1, 1, 1, 1};
constexpr Color kPlaceholderColor{0.62f, 0.58f, 0.54f, 1};
constexpr int kNameLimit = 10;   // room for a mistyped name; the check refuses what is no name
constexpr int kNumberLimit = 18;

std::vector<ExemptionIdCard> Exemptions(const char* key) {
    std::optional<std::vector<ExemptionIdCard>> list = ExemptionIdCard::ListFromJson(Settings::GetJsonText(key));
    if (!list) {
        Log::Error("Settings: {} is no list of {{\"idName\": ..., \"idNumber\": ...}}; no identity is exempt there", key);
        return {};
    }
    return *list;
}

InputField& Field(GameObject& card, const char* name, Vector2 center, const char* hint, int limit) {
    GameObject& box = S::Place(card, name, center, kFieldSize);
    S::Rounded(box, kFieldColor);
    InputField& field = box.AddComponent<InputField>();
    field.characterLimit = limit;
    GameObject& textObj = UI::CreateElement(box, "Text");
    RectTransform& tr = *textObj.GetComponent<RectTransform>();
    tr.Stretch();
    tr.sizeDelta = {-48, 0};  // an inner margin each side
    Text& text = S::Label(textObj, "", kFieldTextSize, S::kInk);
    text.alignment = TextAnchor::MiddleLeft;
    text.horizontalOverflow = HorizontalWrapMode::Overflow;
    GameObject& hintObj = UI::CreateElement(box, "Placeholder");
    RectTransform& hr = *hintObj.GetComponent<RectTransform>();
    hr.Stretch();
    hr.sizeDelta = {-48, 0};
    Text& placeholder = S::Label(hintObj, hint, kFieldTextSize, kPlaceholderColor);
    placeholder.alignment = TextAnchor::MiddleLeft;
    field.textComponent = &text;
    field.placeholder = &placeholder;
    // No word guard: a legal name or a number is taken exactly as typed.
    return field;
}

}  // namespace

void AddForChildrenManager(Scene& scene) {
    GameObject& root = scene.CreateRoot("ForChildrenManager");
    root.SetLayer(Layers::UI);
    root.AddComponent<RectTransform>().Stretch();
    root.AddComponent<Canvas>().sortingOrder = kCanvasOrder;
    ForChildrenManager& mgr = root.AddComponent<ForChildrenManager>();
    Handle<ForChildrenManager> self(&mgr);

    // What the deployment sets: the services' addresses and the exempt identities.
    mgr.gameId = Settings::GetInt("minors.game_id", 0);
    mgr.validUrl = Settings::GetString("minors.valid_url", "");
    mgr.getValidHealthSecondsUrl = Settings::GetString("minors.get_health_seconds_url", "");
    mgr.setValidHealthSecondsUrl = Settings::GetString("minors.set_health_seconds_url", "");
    mgr.exemptionAdultIds = Exemptions("minors.exemption_adult_ids");
    mgr.exemptionChildrenIds = Exemptions("minors.exemption_children_ids");
    mgr.childrenHealthSeconds = 5400;
    mgr.nightHour = 22;
    mgr.morningHour = 8;

    // The banner: "实名认证" until registered (a tap opens the panel), then a minor's notices.
    GameObject& tipLayer = UI::CreateElement(root, "TipCanvas");
    tipLayer.GetComponent<RectTransform>()->Stretch();
    Canvas& tipCanvas = tipLayer.AddComponent<Canvas>();
    tipCanvas.overrideSorting = true;
    tipCanvas.sortingOrder = kTipCanvasOrder;
    GameObject& tip = S::Place(tipLayer, "TipObj", kTipAnchor, kTipOffset, {kTipMaxWidth, 60});
    RectTransform& tipRect = *tip.GetComponent<RectTransform>();
    tipRect.pivot = {0, 1};
    S::Rounded(tip, kTipColor);
    Button& tipButton = tip.AddComponent<Button>();
    tipButton.transition = Selectable::Transition::Scale;
    tipButton.onClick.Subscribe([self] {
        if (ForChildrenManager* m = self.get()) m->OnTipBtnClick();
    });
    GameObject& tipTextObj = UI::CreateElement(tip, "TipText");
    tipTextObj.GetComponent<RectTransform>()->Stretch();
    Text& tipText = S::Label(tipTextObj, ForChildrenManager::kRegisterTip, kTipTextSize, Color::White());
    tipText.alignment = TextAnchor::MiddleLeft;
    mgr.tipObj = &tip;
    mgr.tipText = &tipText;
    mgr.tipMaxWidth = kTipMaxWidth;
    mgr.tipPadding = kTipPadding;

    // The registration panel over a dimmed screen that keeps touches off the game.
    GameObject& panel = UI::CreateElement(root, "RegisterIdCard");
    panel.GetComponent<RectTransform>()->Stretch();
    Image& dim = panel.AddComponent<Image>();
    dim.color = S::kDim;
    GameObject& card = S::Place(panel, "Card", kCardCenter, kCardSize);
    S::Rounded(card, S::kPanel);
    S::Label(S::Place(card, "Title", {0, 310}, {560, 64}), "实名认证", kTitleSize, S::kInk);
    S::Label(S::Place(card, "Info", {0, 208}, {560, 110}),
             "根据国家相关规定，游戏用户需使用有效身份证件进行实名认证。", kBodySize, S::kInk);
    mgr.nameInputField = &Field(card, "NameInput", {0, 70}, "请输入真实姓名", kNameLimit);
    mgr.idNumberInputField = &Field(card, "IdNumberInput", {0, -60}, "请输入身份证号码", kNumberLimit);
    S::Label(S::Place(card, "Note", {0, -162}, {560, 70}), "信息仅用于实名认证，我们将严格保护您的隐私。", 24,
             S::kInk);
    const float buttonY = -290;
    S::MakeButton(card, "LaterButton", {-145, buttonY}, kButtonSize, "稍后再说", S::kNegative, [self] {
        if (ForChildrenManager* m = self.get()) m->OnLaterBtnClick();
    });
    mgr.registerButton = &S::MakeButton(card, "RegisterButton", {145, buttonY}, kButtonSize, "提交认证",
                                        S::kPositive, [self] {
                                            if (ForChildrenManager* m = self.get()) m->OnRegisterIdCardBtnClick();
                                        });
    mgr.registerIdCardObj = &panel;
}

}  // namespace scenes
