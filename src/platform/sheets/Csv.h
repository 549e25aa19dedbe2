#pragma once
// CSV as spreadsheets export it (RFC 4180): quoted fields with doubled quotes,
// commas and line breaks inside quotes, UTF-8 with or without BOM, CRLF or LF.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

struct CsvTable {
    std::vector<std::string> header;             // the first row: column names
    std::vector<std::vector<std::string>> rows;  // data rows, as written (may be short or long)
    std::vector<size_t> rowLines;                // the text line each data row starts on (1-based)
};

// Blank lines at the end are dropped. An error names the line where it was found.
Result<CsvTable> ParseCsv(std::string_view text);
