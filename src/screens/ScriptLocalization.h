#pragma once
// The terms that code reads, one accessor a term, named as the term. Each read asks the
// localization service again, so a change of language shows on the next read. The
// placeholders each translation carries are listed beside it; callers fill them with
// Format::Composite.
#include <string>

#include "platform/locale/Localization.h"

struct ScriptLocalization {
    static std::string MAX() { return Localization::Get("MAX"); }
    static std::string PER_HOUR() { return Localization::Get("PER_HOUR"); }                    // {0} tax an hour
    static std::string TovikLimitedLength() { return Localization::Get("TovikLimitedLength"); }  // {0} height
    static std::string UIEpic() { return Localization::Get("UIEpic"); }
    static std::string UIRare() { return Localization::Get("UIRare"); }
    static std::string TovikModeBtn() { return Localization::Get("TovikModeBtn"); }
    static std::string GameOver_TovikLimitedHeight() {  // {0} height, {1} best
        return Localization::Get("GameOver_TovikLimitedHeight");
    }
    static std::string tovikTimeLimitedBtnMaxHeight() {  // {0} best height
        return Localization::Get("tovikTimeLimitedBtnMaxHeight");
    }
    static std::string GameOver_TovikLimitedNewRecord() {  // {0} height
        return Localization::Get("GameOver_TovikLimitedNewRecord");
    }
    static std::string TovikKeepingTime() { return Localization::Get("TovikKeepingTime"); }  // {0} min, {1} s
    static std::string GameOver_TovikKeeptime() {  // {0} min, {1} s, {2} share climbed
        return Localization::Get("GameOver_TovikKeeptime");
    }
    static std::string UITovikClear() { return Localization::Get("UITovikClear"); }
    static std::string UIStageClear() { return Localization::Get("UIStageClear"); }
    static std::string UITovikCleartimekeeping() {  // {0} min, {1} s
        return Localization::Get("UITovikCleartimekeeping");
    }
    static std::string TovikBestTime() { return Localization::Get("TovikBestTime"); }  // {0} min, {1} s
};
