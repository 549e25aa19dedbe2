/*
 * Compares the running channel with the configured one; isExcept inverts the match, and
 * isHideAllChannel overrides both.
 */
#include "services/MobileHideObj.h"

#include "services/DorvoSDK.h"

void MobileHideObj::OnEnable() {
    if (!executeInAndroid) return;
    const AndroidChannel c = DorvoSDK::GetAndroidChannel();
    const bool onNamed = c == androidChannel;
    if ((onNamed && !isExcept) || isHideAllChannel || (!onNamed && isExcept)) gameObject().SetActive(false);
}
