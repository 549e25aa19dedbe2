#pragma once
// Outside text is checked for depth before a JSON parser (which recurses) walks it.
#include <string_view>

// Whether no object or array in text nests deeper than maxDepth (strings skipped).
bool JsonDepthWithin(std::string_view text, int maxDepth);
