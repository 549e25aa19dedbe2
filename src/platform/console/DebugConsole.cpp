/*
 * Keeps the game's recent log lines in memory and shows them in an in-game viewer built from UI
 * elements. Messages enter through Keep on whichever thread logged them and land in one Keeper
 * guarded by its mutex; each change moves a version number on. The view polls that number in
 * Update and, when it differs, copies the lines out, filters them by level and refills its list,
 * so no UI work happens on a logging thread. The DebugConsole functions serve outside callers and
 * the view alike. KeepLog must run before lines are kept; Init calls it and then builds the view
 * once.
 */
#include "platform/console/DebugConsole.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/format/Format.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace {

// Look and layout of the viewer, logical pixels of the 720 x 1280 canvas.
constexpr int kCanvasOrder = 32000;  // above every panel and dialog: it is a tool
constexpr float kMargin = 12;
constexpr float kGap = 10;
constexpr float kHeaderHeight = 76;
constexpr float kRowHeight = 44;
constexpr float kDetailHeight = 280;
constexpr int kRowTextSize = 22;
constexpr int kDetailTextSize = 22;
constexpr int kButtonTextSize = 24;
constexpr Vector2 kTriggerSize{104, 48};
constexpr float kTriggerTop = 160;  // below the lobby's top row of buttons
constexpr int kTriggerTextSize = 22;
const Color kBackdrop{0.07f, 0.08f, 0.10f, 0.94f};
const Color kPane{0.13f, 0.14f, 0.17f, 1};
const Color kButtonOff{0.24f, 0.26f, 0.30f, 1};
const Color kButtonText{0.95f, 0.95f, 0.97f, 1};
const Color kTrigger{0.10f, 0.11f, 0.14f, 0.80f};

Color LevelColor(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return {1.0f, 0.80f, 0.32f, 1};
        case LogLevel::Error: return {1.0f, 0.45f, 0.42f, 1};
        default: return {0.86f, 0.88f, 0.92f, 1};
    }
}
const char* LevelLabel(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "警告";
        case LogLevel::Error: return "错误";
        default: return "日志";
    }
}
// The level's numeric value is the index into the three-slot arrays and also the slot of its
// filter button, so levels must stay within 0 to 2.
int Index(LogLevel level) { return static_cast<int>(level); }

// The kept log: written from any thread, read by the viewer.
struct Keeper {
    // Guards the other fields. It is not recursive, so code holding it must not call Version,
    // Lines, Count or LevelShown, which lock it again.
    std::mutex mutex;
    std::deque<DebugConsole::Line> lines;
    // Starts at 1 so that 0 can mean "nothing selected" in the view. ClearLines leaves it running,
    // so a new line cannot take the number of a cleared one.
    std::uint64_t nextSeq = 1;
    std::uint64_t version = 0;  // moves on with every change
    // Totals per level over the kept lines, whatever the filter hides, so Count need not walk the
    // deque.
    int counts[3] = {0, 0, 0};
    bool subscribed = false;
    bool shown[3] = {true, true, true};
};

Keeper& K() {
    static Keeper k;
    return k;
}

// Shifts the UTC instant by the local offset and splits the result into calendar fields: with an
// offset of 3600, 10:00:00 UTC gives "11:00:00".
std::string LocalClock() {
    Clock::TimePoint now = Clock::UtcNow();
    CivilTime local = CivilTime::FromUtc(now + std::chrono::seconds(Clock::LocalOffsetSeconds(now)));
    return Format::DateTime(local, "HH:mm:ss");
}

// A viewer line never needs more; it keeps 2000 lines from costing unbounded memory.
constexpr size_t kMaxTextBytes = 4096;

// Cuts long text without splitting a UTF-8 character. Bytes of the form 10xxxxxx continue a
// character, so the cut moves back while it points at one. If a three-byte character starts at
// 4095, byte 4096 is a continuation, the cut becomes 4095 and the whole character is dropped. The
// ellipsis comes on top of the limit.
std::string Bounded(const std::string& text) {
    if (text.size() <= kMaxTextBytes) return text;
    size_t cut = kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

void Keep(const LogMessage& m) {
    DebugConsole::Line line{0, m.level, LocalClock(), Bounded(m.message), Bounded(m.context)};
    Keeper& k = K();
    // The line, with its clock text and copies, is built before the lock to keep the locked part
    // short. The number is given under the lock, so the deque stays ordered by seq.
    std::lock_guard lock(k.mutex);
    line.seq = k.nextSeq++;
    ++k.counts[Index(line.level)];
    k.lines.push_back(std::move(line));
    // Drops from the oldest end and takes each dropped line off its level's total, so counts and
    // deque agree: at 2000 kept lines, one more pushes one out.
    while (k.lines.size() > DebugConsole::kMaxLines) {
        --k.counts[Index(k.lines.front().level)];
        k.lines.pop_front();
    }
    ++k.version;
}

std::uint64_t Version() {
    std::lock_guard lock(K().mutex);
    return K().version;
}

// The first line of a text that fits the width, with an ellipsis when something is cut.
std::string FitOneLine(const std::string& text, int size, float width) {
    // Line breaks become spaces first, so a message of several lines shows as one row and wraps
    // only when it is too wide.
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    auto lines = UI::WrapText(flat, size, width, true);
    if (lines.size() <= 1) return flat;
    // Room for the ellipsis: wrap once more, a little narrower.
    auto narrower = UI::WrapText(flat, size, width - static_cast<float>(size), true);
    return (narrower.empty() ? std::string() : narrower.front().text) + "…";
}

// Places an element by its edges: offsetMin is the lower left corner measured from anchorMin,
// offsetMax the upper right from anchorMax. The trigger, anchored top left with offsets (0, -208)
// and (104, -160), is thus 104 x 48 and starts 160 below the top.
GameObject& Element(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
                    Vector2 offsetMax) {
    GameObject& e = UI::CreateElement(parent, name);
    auto* rt = e.GetComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, 0};
    rt->SetOffsetMin(offsetMin);
    rt->SetOffsetMax(offsetMax);
    return e;
}

// The text is no raycast target, so a tap on it reaches the button underneath.
Text& Label(GameObject& e, const std::string& s, int size, Color color, TextAnchor align) {
    GameObject& l = UI::CreateElement(e, "Label");
    l.GetComponent<RectTransform>()->Stretch();
    Text& t = l.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = color;
    t.alignment = align;
    t.raycastTarget = false;
    return t;
}

class DebugConsoleView;

// One row of the list; a tap shows it whole in the detail pane.
class ConsoleRow : public Behaviour<ConsoleRow> {
public:
    int index = -1;
    void Clicked();
};

class DebugConsoleView : public Behaviour<DebugConsoleView> {
public:
    void Build();
    void Show(bool open);
    bool open() const { return m_panel && m_panel->activeSelf(); }
    void Select(int index);
    void Refresh(bool force);

protected:
    void Update() override { Refresh(false); }

private:
    void FillRow(GameObject& cell, int index);
    void ShowDetail();

    Handle<GameObject> m_trigger, m_panel;
    Handle<ScrollList> m_list;
    Handle<Text> m_detail;
    Handle<Text> m_filterLabels[3];
    Handle<Toggle> m_filters[3];
    std::vector<DebugConsole::Line> m_shown;  // the lines passing the filter, oldest first
    // All bits set, far from the counter's start at 0, so the first check of an open viewer finds
    // a difference.
    std::uint64_t m_seenVersion = ~0ull;
    std::uint64_t m_selectedSeq = 0;
    float m_rowTextWidth = 0;
};

void ConsoleRow::Clicked() {
    if (auto* view = gameObject().GetComponentInParent<DebugConsoleView>()) view->Select(index);
}

void DebugConsoleView::Build() {
    GameObject& root = gameObject();
    root.AddComponent<Canvas>().sortingOrder = kCanvasOrder;

    // The trigger stays in the corner while the viewer is closed.
    GameObject& trigger = Element(root, "Trigger", {0, 1}, {0, 1}, {0, -kTriggerTop - kTriggerSize.y},
                                  {kTriggerSize.x, -kTriggerTop});
    trigger.AddComponent<Image>().color = kTrigger;
    Button& open = trigger.AddComponent<Button>();
    open.onClick.Subscribe(this, [this] { Show(true); });
    Label(trigger, "控制台", kTriggerTextSize, kButtonText, TextAnchor::MiddleCenter);
    m_trigger = &trigger;

    GameObject& panel = Element(root, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel.AddComponent<Image>().color = kBackdrop;  // catches every touch behind the viewer
    m_panel = &panel;

    // Header: the three level filters, clear and close, in one row.
    const float width = static_cast<float>(RenderContext::kLogicalWidth);
    // Five equal buttons share the row with four gaps and two margins. On a 720 wide canvas that
    // is (720 - 24 - 40) / 5 = 131.2, and the last slot ends at 708, one margin from the edge.
    const float buttonW = (width - 2 * kMargin - 4 * kGap) / 5;
    auto headerButton = [&](const char* name, int slot) -> GameObject& {
        float x0 = kMargin + static_cast<float>(slot) * (buttonW + kGap);
        GameObject& b = Element(panel, name, {0, 1}, {0, 1}, {x0, -kMargin - kHeaderHeight + kGap},
                                {x0 + buttonW, -kMargin});
        b.AddComponent<Image>().color = kButtonOff;
        return b;
    };
    for (LogLevel level : {LogLevel::Log, LogLevel::Warning, LogLevel::Error}) {
        const int i = Index(level);
        GameObject& b = headerButton(LevelLabel(level), i);
        GameObject& on = Element(b, "On", {0, 0}, {1, 0}, {0, 0}, {0, 8});  // a bar in the level's colour
        Image& bar = on.AddComponent<Image>();
        bar.color = LevelColor(level);
        bar.raycastTarget = false;
        Toggle& t = b.AddComponent<Toggle>();
        t.graphic = &bar;
        t.SetIsOnWithoutNotify(DebugConsole::LevelShown(level));
        t.onValueChanged.Subscribe(this, [this, level](bool shown) {
            DebugConsole::SetLevelShown(level, shown);
            Refresh(true);
        });
        m_filters[i] = &t;
        m_filterLabels[i] = &Label(b, LevelLabel(level), kButtonTextSize, LevelColor(level), TextAnchor::MiddleCenter);
    }
    GameObject& clear = headerButton("Clear", 3);
    clear.AddComponent<Button>().onClick.Subscribe(this, [this] {
        DebugConsole::ClearLines();
        m_selectedSeq = 0;
        Refresh(true);
    });
    Label(clear, "清空", kButtonTextSize, kButtonText, TextAnchor::MiddleCenter);
    GameObject& close = headerButton("Close", 4);
    close.AddComponent<Button>().onClick.Subscribe(this, [this] { Show(false); });
    Label(close, "关闭", kButtonTextSize, kButtonText, TextAnchor::MiddleCenter);

    // The list between the header and the detail pane.
    const float listTop = -kMargin - kHeaderHeight;
    const float listBottom = kMargin + kDetailHeight + kGap;
    GameObject& listObj = Element(panel, "List", {0, 0}, {1, 1}, {kMargin, listBottom}, {-kMargin, listTop});
    listObj.AddComponent<Image>().color = kPane;
    ScrollList& list = listObj.AddComponent<ScrollList>();
    // The prototype for the list's cells. With this view as its owner, the engine sweeps it away
    // after the view is gone.
    GameObject& cell = Object::CreateTemplate("Row", *this);
    cell.AddComponent<RectTransform>();
    Image& cellBack = cell.AddComponent<Image>();
    cellBack.color = Color(1, 1, 1, 0.0f);  // a transparent target for the tap
    ConsoleRow& row = cell.AddComponent<ConsoleRow>();
    Button& rowButton = cell.AddComponent<Button>();
    rowButton.transition = Selectable::Transition::None;
    rowButton.onClick.Subscribe(&row, &ConsoleRow::Clicked);
    GameObject& rowText = Element(cell, "Text", {0, 0}, {1, 1}, {10, 0}, {-10, 0});
    Text& t = rowText.AddComponent<Text>();
    t.fontSize = kRowTextSize;
    t.alignment = TextAnchor::MiddleLeft;
    t.raycastTarget = false;
    list.cellTemplate = &cell;
    list.cellHeight = kRowHeight;
    list.onFillCell = [this](GameObject& c, int index) { FillRow(c, index); };
    m_list = &list;
    // The list's width less the 10 pixel inset on both sides of the row text; 676 on a 720 wide
    // canvas. It must follow the insets above, or rows are cut at the wrong place.
    m_rowTextWidth = width - 2 * kMargin - 20;

    // The detail pane: the tapped line whole.
    GameObject& detail = Element(panel, "Detail", {0, 0}, {1, 0}, {kMargin, kMargin}, {-kMargin, kMargin + kDetailHeight});
    detail.AddComponent<Image>().color = kPane;
    detail.AddComponent<RectMask2D>();
    GameObject& detailText = Element(detail, "Text", {0, 0}, {1, 1}, {14, 10}, {-14, -10});
    Text& d = detailText.AddComponent<Text>();
    d.fontSize = kDetailTextSize;
    d.alignment = TextAnchor::UpperLeft;
    d.horizontalOverflow = HorizontalWrapMode::Wrap;
    // Long text shrinks from 22 down to 12 to fit the pane; the mask on the pane clips what is
    // still too tall.
    d.resizeTextForBestFit = true;
    d.resizeTextMinSize = 12;
    d.resizeTextMaxSize = kDetailTextSize;
    d.raycastTarget = false;
    m_detail = &d;

    Show(false);
}

// The panel is activated before Refresh, which returns at once while the viewer is closed.
// Scrolling comes last because the end of the list depends on the new item count.
void DebugConsoleView::Show(bool openIt) {
    if (m_panel) m_panel->SetActive(openIt);
    if (m_trigger) m_trigger->SetActive(!openIt);
    if (openIt) {
        Refresh(true);
        if (m_list) m_list->SetScrollOffset(m_list->maxScroll());
    }
}

void DebugConsoleView::Refresh(bool force) {
    if (!open()) return;
    // Read before the lines are copied. A line that arrives in between leaves the version ahead of
    // the one noted here, so the next Update rebuilds again instead of missing it.
    std::uint64_t v = Version();
    if (!force && v == m_seenVersion) return;
    m_seenVersion = v;
    ScrollList* list = m_list.get();
    // Taken before the item count changes, as more rows move the end away. Within one pixel of the
    // end counts as being there; a reader further up keeps the old offset.
    const bool follow = list && list->scrollOffset() >= list->maxScroll() - 1;
    m_shown.clear();
    for (auto& line : DebugConsole::Lines())
        if (DebugConsole::LevelShown(line.level)) m_shown.push_back(std::move(line));
    for (LogLevel level : {LogLevel::Log, LogLevel::Warning, LogLevel::Error}) {
        const int i = Index(level);
        if (m_filterLabels[i]) m_filterLabels[i]->text = fmt::format("{} {}", LevelLabel(level), DebugConsole::Count(level));
        // Set without notifying, since the toggle's handler calls Refresh(true) and would come
        // back in here.
        if (m_filters[i]) m_filters[i]->SetIsOnWithoutNotify(DebugConsole::LevelShown(level));
    }
    if (list) {
        const float offset = list->scrollOffset();
        list->SetItemCount(static_cast<int>(m_shown.size()));
        list->Refresh();
        list->SetScrollOffset(follow ? list->maxScroll() : offset);
    }
    ShowDetail();
}

// Cells are filled again for other rows, so the index, colour, text and background are all written
// anew. The selected row gets the strongest tint, odd rows a faint one.
void DebugConsoleView::FillRow(GameObject& cell, int index) {
    if (auto* row = cell.GetComponent<ConsoleRow>()) row->index = index;
    Text* t = cell.GetComponentInChildren<Text>(true);
    if (!t || index < 0 || index >= static_cast<int>(m_shown.size())) return;
    const DebugConsole::Line& line = m_shown[static_cast<size_t>(index)];
    t->color = LevelColor(line.level);
    t->text = FitOneLine(line.time + "  " + line.message, kRowTextSize, m_rowTextWidth);
    if (auto* back = cell.GetComponent<Image>())
        back->color = line.seq == m_selectedSeq ? Color(1, 1, 1, 0.12f) : Color(1, 1, 1, index % 2 ? 0.03f : 0.0f);
}

void DebugConsoleView::Select(int index) {
    if (index < 0 || index >= static_cast<int>(m_shown.size())) return;
    // Remembers the number and not the index, because filtering and the dropping of old lines
    // shift the indices.
    m_selectedSeq = m_shown[static_cast<size_t>(index)].seq;
    if (m_list) m_list->Refresh();
    ShowDetail();
}

// A selected line that is filtered out or no longer kept gives the hint text. The selection itself
// stays, so showing its level again brings the line back.
void DebugConsoleView::ShowDetail() {
    if (!m_detail) return;
    for (const auto& line : m_shown)
        if (line.seq == m_selectedSeq) {
            std::string text = line.time + "  " + LevelLabel(line.level) + "\n" + line.message;
            if (!line.context.empty()) text += "\n\n" + line.context;
            m_detail->text = text;
            m_detail->color = LevelColor(line.level);
            return;
        }
    m_detail->text = "点按一行查看全文";
    m_detail->color = Color(0.6f, 0.63f, 0.68f, 1);
}

Handle<DebugConsoleView>& View() {
    static Handle<DebugConsoleView> view;
    return view;
}

}  // namespace

namespace DebugConsole {

void KeepLog() {
    Keeper& k = K();
    {
        // The flag is claimed under the lock, so two threads cannot both subscribe. The lock ends
        // before Log::Subscribe, since Keep takes the same mutex.
        std::lock_guard lock(k.mutex);
        if (k.subscribed) return;
        k.subscribed = true;
    }
    Log::Subscribe(Keep);  // for the process: the console may be started at any time
}

bool Init() {
    KeepLog();
    if (View()) return false;
    GameObject& root = GameObject::Create("DebugConsole");
    DebugConsoleView& view = root.AddComponent<DebugConsoleView>();
    view.Build();
    Object::DontDestroyOnLoad(root);
    View() = &view;
    Log::Info("Debug console started");
    return true;
}

bool IsInitialized() { return static_cast<bool>(View()); }

void Open() {
    if (auto* v = View().get()) v->Show(true);
}
void Close() {
    if (auto* v = View().get()) v->Show(false);
}
bool IsOpen() {
    auto* v = View().get();
    return v && v->open();
}

void SetLevelShown(LogLevel level, bool shown) {
    std::lock_guard lock(K().mutex);
    K().shown[Index(level)] = shown;
    ++K().version;
}

bool LevelShown(LogLevel level) {
    std::lock_guard lock(K().mutex);
    return K().shown[Index(level)];
}

// Copies the whole deque under the lock; the caller then works on its own lines while other
// threads go on logging.
std::vector<Line> Lines() {
    std::lock_guard lock(K().mutex);
    return {K().lines.begin(), K().lines.end()};
}

int Count(LogLevel level) {
    std::lock_guard lock(K().mutex);
    return K().counts[Index(level)];
}

void ClearLines() {
    std::lock_guard lock(K().mutex);
    K().lines.clear();
    for (int& c : K().counts) c = 0;
    ++K().version;
}

}  // namespace DebugConsole
