#include "screens/UIGameOverPanel.h"

#include <algorithm>

#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/format/Format.h"
#include "platform/ui/UI.h"
#include "screens/RunTimeText.h"
#include "screens/ScriptLocalization.h"

void UIGameOverPanel::OnEnable() {
    if (!masterManager)  // the run controller is built after the panels
        masterManager = MasterManager::Find();
    MasterManager* master = masterManager.get();
    if (!master) {
        Log::Error("Game-over panel: no MasterManager to read the run from");
        return;
    }
    const int m = master->MasterGameMode;
    if (Text* t = stageTitleTxt.get()) t->gameObject().SetActive(m == 0);
    Text* result = tovikGameOverTxt.get();
    if (result) result->gameObject().SetActive(m > 0);
    if (!result) return;
    const int best = master->IstovikHellMode ? MasterManager::TovikLimitedMaxHeightHell()
                                             : MasterManager::TovikLimitedMaxHeight();
    if (m == 2) {
        const RunTimeText shown = RunTimeText::Of(master->TovikTimekeepingSeconds);
        // The stored share keeps its arithmetic; the text never reads past 0..100%.
        const float share = std::clamp(master->TovikPercentage, 0.0f, 1.0f);
        result->text = Format::Composite(ScriptLocalization::GameOver_TovikKeeptime(), shown.minutes, shown.seconds,
                                         Format::Number(share, "0%"));
    } else if (m == 1) {
        const int h = master->TovikLimitedHeight;
        // A beaten best was stored before this panel: equal reads as the new record.
        result->text = h < best ? Format::Composite(ScriptLocalization::GameOver_TovikLimitedHeight(), h, best)
                                : Format::Composite(ScriptLocalization::GameOver_TovikLimitedNewRecord(), h);
    }
}
