#include "services/DorvoSDK.h"

// Placeholder until the bridge lands.
bool DorvoSDK::IsShowRate() { return false; }
void DorvoSDK::appraise(std::function<void()>) {}
std::string DorvoSDK::GetGameId() { return {}; }
void DorvoSDK::_exit() {}
