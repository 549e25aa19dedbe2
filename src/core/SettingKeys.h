#pragma once
// Every deployment setting the game reads, with its type: the one list that settings.json
// is checked against at start (unknown keys and wrong types are warned about).
#include <span>

#include "platform/base/Settings.h"

std::span<const Settings::Key> KnownSettingKeys();
